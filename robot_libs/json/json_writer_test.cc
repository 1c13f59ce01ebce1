/*
 * Checks the JSON writer against exact expected text. A table of quoting cases covers escapes and
 * malformed UTF-8, and each case is also checked against base::IsValidUtf8. Further tests cover
 * key ordering in both map encoders and one chained Writer call that exercises nesting, commas and
 * number forms.
 */
#include "robot_libs/json/json_writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "robot_libs/base/utf8.h"

namespace kestrun::json_writer {
namespace {

// One quoting case: the input bytes and the complete quoted output, quotes included.
struct QuoteCase {
  std::string in;
  std::string want;
};

TEST(Quote, EscapesAsRequired) {
  // The case with NUL bytes is built with an explicit length, because building a string from a C
  // literal stops at the first zero byte.
  const QuoteCase cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"x<y>z&", R"("x\u003cy\u003ez\u0026")"},
      {"\xE2\x80\xA8|\xE2\x80\xA9", R"("\u2028|\u2029")"},
      {"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80\""},
      {"\x7f/", "\"\x7f/\""},
      // Invalid UTF-8: every offending byte becomes one replacement character.
      {"\xff", R"("\ufffd")"},
      {"a\xC3", R"("a\ufffd")"},
      {"\xC0\xAF", R"("\ufffd\ufffd")"},          // overlong
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},  // surrogate
      {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // above U+10FFFF
      {"\xE6\x97", R"("\ufffd\ufffd")"},          // truncated
      {"\x80x", R"("\ufffdx")"},
  };
  for (const QuoteCase& c : cases) {
    // Failures are labelled with the expected text, since the cases have no names.
    SCOPED_TRACE(c.want);
    EXPECT_EQ(Quote(c.in), c.want);
    // A text is valid UTF-8 exactly when quoting it needs no replacement character.
    EXPECT_EQ(base::IsValidUtf8(c.in), c.want.find("\\ufffd") == std::string::npos);
  }
}

TEST(EncodeStringMap, SortsKeysByteWiseWithoutWhiteSpace) {
  EXPECT_EQ(EncodeStringMap({}), "{}");
  EXPECT_EQ(EncodeStringMap({{"b", "1"}, {"a", "x<y"}}), R"({"a":"x\u003cy","b":"1"})");
  // The comparison is bytewise: 'Z' (0x5A) sorts before 'a' (0x61), which sorts before the UTF-8
  // lead byte 0xC3.
  EXPECT_EQ(EncodeStringMap({{"\xC3\xA9", "2"}, {"Z", "1"}, {"a", ""}}),
            "{\"Z\":\"1\",\"a\":\"\",\"\xC3\xA9\":\"2\"}");
}

TEST(EncodeStringMapUnordered, SortsAnyPairRange) {
  std::vector<std::pair<std::string, std::string>> pairs = {{"z", "1"}, {"m", "2"}};
  EXPECT_EQ(EncodeStringMapUnordered(pairs), R"({"m":"2","z":"1"})");
}

TEST(Writer, NestsAndSeparates) {
  Writer w;
  // The value list covers the full uint64 range, an empty nested object written as {}, %g exponent
  // form for 1e300, and NaN becoming null.
  w.BeginObject()
      .Key("a").Int(-3)
      .Key("b").BeginArray().Uint(18446744073709551615ull).Bool(true).Null().String("s").EndArray()
      .Key("c").BeginObject().EndObject()
      .Key("d").Double(0.1)
      .Key("e").Double(1e300)
      .Key("f").Double(std::numeric_limits<double>::quiet_NaN())
      .Key("g").Raw("[1,2]")
      .EndObject();
  EXPECT_EQ(w.str(),
            R"({"a":-3,"b":[18446744073709551615,true,null,"s"],"c":{},"d":0.1,"e":1e+300,"f":null,"g":[1,2]})");
}

}  // namespace
}  // namespace kestrun::json_writer
