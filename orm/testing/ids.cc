/*
 * Builds identifier n in several forms from one 16-byte string whose every byte is n. Ids turns a
 * list of numbers into the List value a filter binds, and kNoBytes gives an empty Bytes.
 */
#include "orm/testing/ids.h"

#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"

namespace kestrun::orm::testing {

std::string IdBytes(int n) { return std::string(16, static_cast<char>(n)); }

std::string IdLit(int n) { return absl::StrCat("0x", absl::AsciiStrToUpper(absl::BytesToHexString(IdBytes(n)))); }

::utils::UUID IdMessage(int n) {
  ::utils::UUID id;
  id.set_uuid(IdBytes(n));
  return id;
}

std::string IdText(int n) { return absl::StrCat("{ uuid: \"", absl::CEscape(IdBytes(n)), "\" }"); }

Value Ids(std::initializer_list<int> ns) {
  List list;
  for (int n : ns) list.items.push_back(Bytes{n == kNoBytes ? std::string() : IdBytes(n)});
  return list;
}

}  // namespace kestrun::orm::testing
