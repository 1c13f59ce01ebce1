// Helpers of the list-filter hook tests: requests written in protobuf text
// format, and the identifiers those texts use with their literals.
#ifndef KESTRUN_ORM_HOOKS_HOOKS_TESTING_H_
#define KESTRUN_ORM_HOOKS_HOOKS_TESTING_H_

#include <string>

#include "google/protobuf/text_format.h"
#include "gtest/gtest.h"
#include "orm/query.h"

namespace kestrun::orm::testing {

// Identifiers as text-format byte strings and as the literals that a
// condition writes for them; each filter field of a case gets its own, so
// that a condition built from the wrong field shows.
inline constexpr char kIdA[] = R"("ABCDEFGHIJKLMNOP")";
inline constexpr char kLiteralA[] = "0x4142434445464748494A4B4C4D4E4F50";
inline constexpr char kIdB[] = R"("\000\001\002\003\004\005\006\007\010\011\012\013\014\015\016\377")";
inline constexpr char kLiteralB[] = "0x000102030405060708090A0B0C0D0EFF";
inline constexpr char kIdC[] = R"("QRSTUVWXYZ012345")";
inline constexpr char kLiteralC[] = "0x5152535455565758595A303132333435";
inline constexpr char kIdD[] = R"("abcdefghijklmnop")";
inline constexpr char kLiteralD[] = "0x6162636465666768696A6B6C6D6E6F70";

inline Bytes BytesA() { return Bytes{"ABCDEFGHIJKLMNOP"}; }
inline Bytes BytesB() {
  return Bytes{std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\xff", 16)};
}

// The request that `text` describes; a test failure when it does not parse.
template <typename Request>
Request ParseRequest(const std::string& text) {
  Request request;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &request)) << text;
  return request;
}

// A case of a hook's table: a request in text format and the conditions
// that the hook appends for it, in order.
struct HookCase {
  std::string name;
  std::string request;
  std::vector<Condition> want;
};

// Runs `hook` over every case, starting from an empty query, and over the
// first case again with a condition already in the query, which must stay first.
template <typename Request, typename Hook>
void ExpectConditions(Hook hook, const std::vector<HookCase>& cases) {
  for (const HookCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Request request = ParseRequest<Request>(c.request);
    absl::StatusOr<Query> query = hook(request, Context(), Query());
    ASSERT_TRUE(query.ok()) << query.status();
    EXPECT_EQ(query->conditions(), c.want);
  }
  ASSERT_FALSE(cases.empty());
  const Query given = Query().Where("x = 1");
  absl::StatusOr<Query> query = hook(ParseRequest<Request>(cases.front().request), Context(), given);
  ASSERT_TRUE(query.ok()) << query.status();
  std::vector<Condition> want = {{"x = 1", {}}};
  want.insert(want.end(), cases.front().want.begin(), cases.front().want.end());
  EXPECT_EQ(query->conditions(), want);
  EXPECT_EQ(given.conditions().size(), 1u);
}

}  // namespace kestrun::orm::testing

#endif  // KESTRUN_ORM_HOOKS_HOOKS_TESTING_H_
