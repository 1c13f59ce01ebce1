/*
 * Table tests of DecodeUtf8 on valid input and on each kind of invalid sequence, tests of
 * ToValidUtf8's replacements, and a round trip from AppendUtf8 through DecodeUtf8 at every
 * encoding-length boundary.
 */
#include "robot_libs/base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrun::base {
namespace {

// One row: input bytes and the expected decode of its first character.
struct DecodeCase {
  const char* name;
  std::string text;
  char32_t code_point;
  size_t length;
  bool valid;
};

TEST(DecodeUtf8, ReadsOneCharacterOrOneInvalidByte) {
  const DecodeCase cases[] = {
      {"ASCII", "a", 'a', 1, true},
      {"zero byte", std::string(1, '\0'), 0, 1, true},
      {"two bytes", "\xC3\xA9", 0xE9, 2, true},
      {"three bytes", "\xE2\x80\xA8", 0x2028, 3, true},
      {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"largest code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      {"U+FFFD itself", "\xEF\xBF\xBD", 0xFFFD, 3, true},
      {"lone continuation byte", "\x80", 0xFFFD, 1, false},
      {"FF", "\xFF", 0xFFFD, 1, false},
      {"overlong two bytes", "\xC0\xAF", 0xFFFD, 1, false},
      {"overlong three bytes", "\xE0\x9F\xBF", 0xFFFD, 1, false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0xFFFD, 1, false},
      {"surrogate", "\xED\xA0\x80", 0xFFFD, 1, false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 1, false},
      {"truncated before a quote", "\xC3\"", 0xFFFD, 1, false},
      {"truncated at the end", "\xE2\x80", 0xFFFD, 1, false},
  };
  for (const DecodeCase& c : cases) {
    // Names the failing row in the report.
    SCOPED_TRACE(c.name);
    const Utf8Char got = DecodeUtf8(c.text, 0);
    EXPECT_EQ(got.code_point, c.code_point);
    EXPECT_EQ(got.length, c.length);
    EXPECT_EQ(got.valid, c.valid);
    // IsValidUtf8 is true only when the one character spans the whole text; "\xC3\"" decodes
    // invalid, so it is false.
    EXPECT_EQ(IsValidUtf8(c.text), c.valid && c.length == c.text.size());
  }
}

TEST(ToValidUtf8, ReplacesEachInvalidByte) {
  EXPECT_EQ(ToValidUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
  // The literal is split because "\xFFb" would read b as a further hex digit; the trailing C3 is
  // truncated.
  EXPECT_EQ(ToValidUtf8("a\xFF" "b\xC3"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  // A surrogate is three invalid bytes, each replaced.
  EXPECT_EQ(ToValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  // Empty input stays empty.
  EXPECT_EQ(ToValidUtf8(""), "");
}

TEST(AppendUtf8, EncodesWhatDecodeReads) {
  // Pairs such as 0x7F and 0x80 sit on either side of a change in encoded length.
  for (char32_t cp : {U'\0', U'a', char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800},
                      char32_t{0xFFFD}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
    // Cast so the trace prints a number.
    SCOPED_TRACE(static_cast<uint32_t>(cp));
    std::string out;
    AppendUtf8(out, cp);
    const Utf8Char back = DecodeUtf8(out, 0);
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.code_point, cp);
    EXPECT_EQ(back.length, out.size());
  }
}

}  // namespace
}  // namespace kestrun::base
