/*
 * Checks Format and Join by exact output. A named table of Format calls covers each plain-text
 * overload, the double notation switch, quoting, percent handling, and missing and surplus
 * arguments.
 */
#include "robot_libs/log/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "absl/status/status.h"

namespace kestrun::log {
namespace {

// got is computed when the table is built, so every Format call runs before any comparison.
struct FormatCase {
  const char* name;
  std::string got;
  std::string want;
};

TEST(Format, WritesEachValueInItsPlainForm) {
  // A typed null const char* selects the C-text overload and its "<nil>" branch.
  const char* const null_text = nullptr;
  // For doubles: 123456.0 has exponent 5 and stays decimal, while 1234567.5 needs eight digits at
  // exponent 6 and so prints "1.2345675e+06". A char is printed as a number, so 'a' gives "97".
  const FormatCase cases[] = {
      {"text", Format("%s|%v", std::string("a b"), std::string_view("c")), "a b|c"},
      {"empty text", Format("[%s]", std::string()), "[]"},
      {"null C text", Format("%s", null_text), "<nil>"},
      {"booleans", Format("%v %v", true, false), "true false"},
      {"a char is a number", Format("%v", 'a'), "97"},
      {"integers", Format("%d %d %d", 0, -7, int64_t{9223372036854775807}), "0 -7 9223372036854775807"},
      {"smallest int64", Format("%d", std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {"largest uint64", Format("%d", std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
      {"size_t", Format("%d", size_t{42}), "42"},
      {"doubles, shortest exact", Format("%v %v %v %v %v", 0.5, 0.1, 100.0, 1234.5, -2.0), "0.5 0.1 100 1234.5 -2"},
      {"doubles, exponent below -4 or from 6", Format("%v %v %v %v %v", 0.0001, 0.00001, 123456.0, 1e6, 1234567.5),
       "0.0001 1e-05 123456 1e+06 1.2345675e+06"},
      {"doubles, extremes", Format("%v %v %v", 1e21, 5e-324, 1.7976931348623157e308),
       "1e+21 5e-324 1.7976931348623157e+308"},
      {"doubles, zero and specials", Format("%v %v %v %v %v", 0.0, -0.0, std::nan(""), HUGE_VAL, -HUGE_VAL),
       "0 -0 NaN +Inf -Inf"},
      {"float", Format("%v", 0.25f), "0.25"},
      {"no error", Format("err: %v", absl::OkStatus()), "err: <nil>"},
      {"error is its message", Format("err: %v", absl::NotFoundError("open /x: gone")), "err: open /x: gone"},
      {"verb does not matter", Format("%d", std::string("text")), "text"},
      {"quoted", Format("%q", std::string("a\"b\\c\n\t\x01\x7f")), "\"a\\\"b\\\\c\\n\\t\\x01\\x7f\""},
      {"quoted number", Format("%q", 5), "\"5\""},
      {"percent", Format("100%% of %s", std::string("x")), "100% of x"},
      {"trailing percent", Format("50%"), "50%"},
      {"missing argument", Format("%s and %d", std::string("one")), "one and %!d(MISSING)"},
      {"extra argument", Format("%s", std::string("one"), 2, true), "one%!(EXTRA 2)%!(EXTRA true)"},
      {"non-ASCII kept", Format("%s", std::string("caf\xC3\xA9 \xFF")), "caf\xC3\xA9 \xFF"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(Join, SeparatesOperandsByOneBlank) {
  // With no operands the fold expression appends nothing.
  EXPECT_EQ(Join(), "");
  EXPECT_EQ(Join(std::string("{{{")), "{{{");
  // Empty operands still get their separators, so the first and last blanks remain.
  EXPECT_EQ(Join(std::string(""), 3, false, std::string("")), " 3 false ");
}

}  // namespace
}  // namespace kestrun::log
