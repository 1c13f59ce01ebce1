// Table-driven checks of list filters: a List request in text form, and the
// conditions the filter must append, or the error it must return.
#ifndef KESTRUN_ORM_HOOKS_HOOK_TEST_UTIL_H_
#define KESTRUN_ORM_HOOKS_HOOK_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "google/protobuf/text_format.h"
#include "orm/query.h"

namespace kestrun::orm {

// Readable failure output: the condition text and its values, bytes in hex.
inline void PrintTo(const Value& value, std::ostream* os);

inline void PrintScalarBytes(const std::string& bytes, std::ostream* os) {
  *os << "0x";
  for (char c : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
    *os << hex;
  }
}

inline void PrintTo(const Value& value, std::ostream* os) {
  if (std::holds_alternative<std::monostate>(value)) *os << "NULL";
  if (const bool* b = std::get_if<bool>(&value)) *os << (*b ? "true" : "false");
  if (const int64_t* i = std::get_if<int64_t>(&value)) *os << *i;
  if (const double* d = std::get_if<double>(&value)) *os << *d;
  if (const std::string* s = std::get_if<std::string>(&value)) *os << '"' << *s << '"';
  if (const Bytes* b = std::get_if<Bytes>(&value)) PrintScalarBytes(b->data, os);
  if (const TimePoint* t = std::get_if<TimePoint>(&value)) *os << t->seconds << "s+" << t->nanos << "ns";
  if (const List* l = std::get_if<List>(&value)) {
    *os << "[";
    for (size_t i = 0; i < l->items.size(); ++i) {
      if (i) *os << ", ";
      Value item;
      std::visit([&item](const auto& v) { item = v; }, l->items[i]);
      PrintTo(item, os);
    }
    *os << "]";
  }
}

inline void PrintTo(const Condition& c, std::ostream* os) {
  *os << '"' << c.text << '"';
  for (const Value& v : c.values) {
    *os << " ";
    PrintTo(v, os);
  }
}

namespace hooks::testing {

// An identifier of 16 equal bytes, and its hexadecimal literal.
inline std::string IdBytes(char b) { return std::string(16, b); }
inline std::string IdLit(char b) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(b));
  std::string out = "0x";
  for (int i = 0; i < 16; ++i) out += hex;
  return out;
}

// A bound list of identifiers of 16 equal bytes each; '\0' stands for an
// identifier without bytes.
inline Value Ids(const std::string& fill_bytes) {
  List list;
  for (char b : fill_bytes) list.items.push_back(Bytes{b == '\0' ? std::string() : IdBytes(b)});
  return list;
}

struct HookCase {
  std::string name;
  std::string request;  // the List request in protobuf text form
  std::vector<Condition> want;
  std::string error;  // when set, the filter fails with exactly this text
};

// Runs each case on a handle that already holds one condition, which must
// stay first and unchanged.
template <typename Request, typename Hook>
void ExpectHookCases(Hook hook, const std::vector<HookCase>& cases) {
  const Condition seed{"seed = 1", {}};
  for (const HookCase& c : cases) {
    SCOPED_TRACE(c.name);
    Request request;
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(c.request, &request)) << c.request;
    absl::StatusOr<Query> got = hook(request, Context(), Query().Where(seed.text));
    if (!c.error.empty()) {
      EXPECT_EQ(got.status().code(), absl::StatusCode::kInvalidArgument);
      EXPECT_EQ(got.status().message(), c.error);
      continue;
    }
    ASSERT_TRUE(got.ok()) << got.status();
    std::vector<Condition> want = {seed};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(got->conditions(), want);
    EXPECT_TRUE(got->RenderWhere().ok()) << got->RenderWhere().status();
  }
}

}  // namespace hooks::testing
}  // namespace kestrun::orm

#endif  // KESTRUN_ORM_HOOKS_HOOK_TEST_UTIL_H_
