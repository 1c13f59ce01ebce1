// Helpers that list filters use to write their conditions: identifier
// literals and bound identifiers, identifier lists, search patterns, time
// bounds, and the conditions that many filters share.
#ifndef KESTRUN_ORM_NOTATION_H_
#define KESTRUN_ORM_NOTATION_H_

#include <string>
#include <string_view>

#include "absl/status/statusor.h"
#include "google/protobuf/repeated_ptr_field.h"
#include "google/protobuf/timestamp.pb.h"
#include "orm/query.h"
#include "utils/uuid.pb.h"

namespace kestrun::orm {

// A MySQL hexadecimal literal of the identifier's bytes as they are (no length
// check): "0x" followed by two upper-case hexadecimal digits per byte. An
// identifier without bytes gives "0x00", so that the literal stays valid SQL.
std::string IdLiteral(const ::utils::UUID& id);

// The identifier's raw bytes, to be bound to one "?".
Value IdValue(const ::utils::UUID& id);

// The identifiers' raw bytes as one list value, in order; an empty
// identifier contributes an empty value.
Value IdList(const google::protobuf::RepeatedPtrField<::utils::UUID>& ids);

// The LIKE pattern "%" + text + "%", for a condition "column LIKE ?". Nothing
// in `text` is escaped, so the database's rules for LIKE apply to it: "%"
// matches any run of characters and "_" any one character, and a backslash
// makes the next character stand for itself: "a\b" finds "ab", "a\%" finds
// "a%", and "a\" escapes the closing "%", finding only texts that end in
// "a%". Whether case and accents count is the column's collation's matter
// (they do not in the tables of orm/ddl.h).
std::string Pattern(std::string_view text);

// The timestamp as a UTC time point.
Value TimeValue(const google::protobuf::Timestamp& t);

// "<column> = 0x..." with the identifier written as IdLiteral writes it.
std::string IdEquals(const char* column, const ::utils::UUID& id);

// Rows without a deletion time.
inline constexpr char kNotDeleted[] = "deleted_at IS NULL";

// Rows with the deletion time set when `deleted`, else rows without it.
Query WhereDeleted(const Query& query, bool deleted);

// What a list filter does with a list of identifiers that is absent or holds
// none.
enum class EmptyIds {
  kSkip,       // absent or empty: no condition
  kMatchNone,  // absent: no condition; present but empty: the condition with
               // an empty list, which matches no row
  kRefuse,     // absent or empty: an INVALID_ARGUMENT error
};

// `query` with `condition` (one "?", e.g. "id IN ?") bound to the identifiers
// of `ids` (IdList), or without it, or the error `refusal`, as `empty` says
// for a list that is absent (`present` false) or holds none.
absl::StatusOr<Query> WhereIds(const Query& query, std::string condition, bool present, const ::utils::UUIDs& ids,
                               EmptyIds empty, const char* refusal = "");

}  // namespace kestrun::orm

#endif  // KESTRUN_ORM_NOTATION_H_
