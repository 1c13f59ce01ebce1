#include "orm/notation.h"

#include <cstdint>

#include "absl/strings/str_format.h"

namespace kestrun::orm {

std::string IdLiteral(const ::utils::UUID& id) {
  const std::string& bytes = id.uuid();
  if (bytes.empty()) return "0x00";
  std::string out = "0x";
  out.reserve(2 + 2 * bytes.size());
  for (char c : bytes) absl::StrAppendFormat(&out, "%02X", static_cast<uint8_t>(c));
  return out;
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

}  // namespace kestrun::orm
