/*
 * Table-driven tests of DecodeInferParams: one table of inputs that must decode to exact key/value
 * maps, one of inputs that must fail, and a check that very deep nesting fails rather than
 * crashing. A loop runs each table and traces the case name, so a failure names its case. For
 * failing inputs the loop also checks the status code, a fragment of the message, that the message
 * is valid UTF-8, and that no "[json.exception" text appears in it.
 */
#include "ros_service/infer_params.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "robot_libs/base/utf8.h"

namespace kestrun::ros_service {
namespace {

using Pairs = std::map<std::string, std::string>;
using ::testing::HasSubstr;

// One input and the exact map it must decode to; `name` only labels failures.
struct DecodeCase {
  const char* name;
  std::string text;
  Pairs want;
};

TEST(DecodeInferParams, DecodesObjectsOfTexts) {
  // Expected outputs are spelled as raw bytes. In the cases with bytes that are not UTF-8, each
  // bad byte becomes its own U+FFFD (EF BF BD). The two bytes C0 AF give two of them, the three
  // bytes ED A0 80 of an encoded surrogate give three, and a lone C3 just before the closing quote
  // gives one.
  const DecodeCase cases[] = {
      {"empty object", "{}", {}},
      {"top-level null", "null", {}},
      {"null among blanks", " \t\r\n null \n", {}},
      {"texts", R"({"a":"1","b":"x y"})", {{"a", "1"}, {"b", "x y"}}},
      {"blanks around", " \n{ \"a\" : \"1\" }\t", {{"a", "1"}}},
      {"null member", R"({"a":null,"b":""})", {{"a", ""}, {"b", ""}}},
      {"later duplicate wins", R"({"k":"first","j":"x","k":"second"})", {{"j", "x"}, {"k", "second"}}},
      {"null duplicate clears", R"({"k":"first","k":null})", {{"k", ""}}},
      {"text duplicate after null", R"({"k":null,"k":"y"})", {{"k", "y"}}},
      {"escapes", R"({"q\"\\\/":"\b\f\n\r\t\u00e9\u2028\ud83d\ude00<&>"})",
       {{"q\"\\/", "\b\f\n\r\t\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80<&>"}}},
      {"escaped zero byte", R"({"z":"a\u0000b"})", {{"z", std::string("a\0b", 3)}}},
      {"raw UTF-8", "{\"\xE6\x97\xA5\":\"caf\xC3\xA9\"}", {{"\xE6\x97\xA5", "caf\xC3\xA9"}}},
      {"empty key", R"({"":"v"})", {{"", "v"}}},
      // Surrogate escapes that pair with nothing name no character: U+FFFD.
      {"lone high surrogate", R"({"a":"\ud800"})", {{"a", "\xEF\xBF\xBD"}}},
      {"lone low surrogate in key", R"({"\udc00x":"v"})", {{"\xEF\xBF\xBDx", "v"}}},
      {"high surrogate before a non-surrogate", R"({"a":"\uD83D\u0041"})", {{"a", "\xEF\xBF\xBD" "A"}}},
      {"reversed pair", R"({"a":"\ude00\ud83d"})", {{"a", "\xEF\xBF\xBD\xEF\xBF\xBD"}}},
      {"escaped backslash before u", R"({"a":"\\ud800"})", {{"a", "\\ud800"}}},
      // Bytes that are not UTF-8 inside texts: each one U+FFFD.
      {"Latin-1 and a truncated sequence", "{\"k\":\"a\xFF" "b\xC3\"}", {{"k", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"}}},
      {"overlong form in a key", "{\"\xC0\xAF\":\"v\"}", {{"\xEF\xBF\xBD\xEF\xBF\xBD", "v"}}},
      {"encoded surrogate", "{\"a\":\"\xED\xA0\x80\"}", {{"a", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}}},
      {"invalid byte beside valid text and escapes", "{\"a\":\"\xC3\xA9\xFE\\n\"}", {{"a", "\xC3\xA9\xEF\xBF\xBD\n"}}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    absl::StatusOr<Pairs> got = DecodeInferParams(c.text);
    // ASSERT leaves the whole test at the first case that fails to decode, so the cases after it
    // are not run; the status is printed with the failure.
    ASSERT_TRUE(got.ok()) << got.status();
    EXPECT_EQ(*got, c.want);
  }
}

struct ErrorCase {
  const char* name;
  std::string text;
  // Only a substring of the message is checked, so the wording around it may change freely.
  const char* message_part;
};

TEST(DecodeInferParams, RejectsEverythingElse) {
  // The table follows the header's order: syntax errors, then members of the wrong kind, then
  // top-level values of the wrong kind. The last case puts a number member before a truncated
  // object and expects "parse error", which tests the rule that syntax errors are reported before
  // type errors.
  const ErrorCase cases[] = {
      // Syntax.
      {"blanks only", "   ", "unexpected end of input"},
      {"truncated object", R"({"a":"1")", "unexpected end of input"},
      {"truncated text", R"({"a":"1)", "parse error"},
      {"missing colon", R"({"a" "1"})", "parse error"},
      {"trailing comma", R"({"a":"1",})", "parse error"},
      {"single quotes", "{'a':'1'}", "parse error"},
      {"two values", "{} {}", "expected end of input"},
      {"trailing garbage after null", "null x", "expected end of input"},
      {"comment", "{} // c", "parse error"},
      {"control byte in text", "{\"a\":\"x\ty\"}", "parse error"},
      {"bad escape", R"({"a":"\x"})", "parse error"},
      {"bad escape after a surrogate", R"({"a":"\ud800\x"})", "parse error"},
      {"byte order mark", "\xEF\xBB\xBF{}", "byte order mark"},
      {"invalid byte outside a text", "{\xFF}", "parse error"},
      {"invalid byte after a backslash", "{\"a\":\"\\\xFF\"}", "parse error"},
      {"control byte beside invalid bytes", "{\"a\":\"\xFF\x01\"}", "parse error"},
      {"zero byte after value", std::string("{}\0 x", 4), "parse error at byte 2: zero byte"},
      {"zero byte in text", std::string("{\"a\":\"\0\"}", 9), "zero byte"},
      // Members of the wrong kind.
      {"number member", R"({"a":1})", R"(member "a" must be a text or null, not a number)"},
      {"negative float member", R"({"a":"x","b":-1.5e3})", R"(member "b" must be a text or null, not a number)"},
      {"boolean member", R"({"a":true})", "not a boolean"},
      {"object member", R"({"a":{"b":"c"}})", "not an object"},
      {"array member", R"({"a":["b"]})", "not an array"},
      {"first mismatch reported", R"({"a":1,"b":false})", R"(member "a")"},
      // A duplicate key does not hide a member of the wrong kind, before or
      // after a text.
      {"object then text duplicate", R"({"k":{},"k":"y"})", R"(member "k" must be a text or null, not an object)"},
      {"text then object duplicate", R"({"k":"y","k":{}})", R"(member "k" must be a text or null, not an object)"},
      {"number then text duplicate", R"({"k":1,"k":"y"})", R"(member "k" must be a text or null, not a number)"},
      // Top-level values other than an object or null.
      {"array", R"(["a"])", "must be a JSON object or null, not an array"},
      {"empty array", "[]", "not an array"},
      {"text", R"("a")", "not a text"},
      {"number", "12", "not a number"},
      {"boolean", "true", "not a boolean"},
      // A syntax error is reported even after a member of the wrong kind.
      {"syntax after mismatch", R"({"a":1,)", "parse error"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    absl::StatusOr<Pairs> got = DecodeInferParams(c.text);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.status().code(), absl::StatusCode::kInvalidArgument);
    const std::string message(got.status().message());
    EXPECT_THAT(message, HasSubstr(c.message_part));
    // The message must stay valid UTF-8 even for inputs such as "{\xFF}", whose own bytes are not.
    EXPECT_TRUE(base::IsValidUtf8(message)) << message;
    EXPECT_EQ(message.find("[json.exception"), std::string::npos) << message;
  }
}

TEST(DecodeInferParams, DeepNestingInsideAMemberIsAnErrorNotACrash) {
  // The call must return InvalidArgument for 100000 levels of nesting, both as a member value and,
  // left unclosed, at the top level.
  const std::string deep = R"({"a":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_EQ(DecodeInferParams(deep).status().code(), absl::StatusCode::kInvalidArgument);
  EXPECT_EQ(DecodeInferParams(std::string(100000, '[')).status().code(), absl::StatusCode::kInvalidArgument);
}

}  // namespace
}  // namespace kestrun::ros_service
