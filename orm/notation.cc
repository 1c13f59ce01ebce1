/*
 * Turns identifiers, timestamps and search text into the pieces that list filters give to Query.
 * These are hexadecimal literals spliced into condition text, or Bytes, List and TimePoint values
 * bound to a "?". WhereIds uses its EmptyIds policy to decide whether an empty identifier list
 * adds its condition, leaves the query unchanged or yields an error.
 */
#include "orm/notation.h"

#include <utility>

#include "absl/status/status.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"

namespace kestrun::orm {

std::string IdLiteral(const ::utils::UUID& id) {
  // No bytes would otherwise give a bare "0x", which is not a valid literal.
  if (id.uuid().empty()) return "0x00";
  return absl::StrCat("0x", absl::AsciiStrToUpper(absl::BytesToHexString(id.uuid())));
}

Value IdValue(const ::utils::UUID& id) { return Bytes{id.uuid()}; }

Value IdList(const google::protobuf::RepeatedPtrField<::utils::UUID>& ids) {
  List list;
  list.items.reserve(ids.size());
  for (const ::utils::UUID& id : ids) list.items.push_back(Bytes{id.uuid()});
  return list;
}

std::string Pattern(std::string_view text) {
  std::string out = "%";
  out.append(text);
  out.push_back('%');
  return out;
}

Value TimeValue(const google::protobuf::Timestamp& t) { return TimePoint{t.seconds(), t.nanos()}; }

std::string IdEquals(const char* column, const ::utils::UUID& id) {
  return absl::StrCat(column, " = ", IdLiteral(id));
}

Query WhereDeleted(const Query& query, bool deleted) {
  return query.Where(deleted ? "NOT (deleted_at IS NULL)" : kNotDeleted);
}

absl::StatusOr<Query> WhereIds(const Query& query, std::string condition, bool present, const ::utils::UUIDs& ids,
                               EmptyIds empty, const char* refusal) {
  if (ids.uuids_size() == 0) {
    switch (empty) {
      case EmptyIds::kSkip:
        return query;
      case EmptyIds::kMatchNone:
        // A present but empty list falls through to the Where below; its empty List renders as
        // "(NULL)", so the query matches no row.
        if (!present) return query;
        break;
      case EmptyIds::kRefuse:
        return absl::InvalidArgumentError(refusal);
    }
  }
  return query.Where(std::move(condition), {IdList(ids.uuids())});
}

}  // namespace kestrun::orm
