/*
 * Tests the JSON form of TargetInfo: exact encoder output, decoding of code texts, round trips
 * through both functions, decoding of escapes, and that rejected input leaves the detail
 * untouched.
 */
#include "rpc/errdetails/error_details.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrun::errdetails {
namespace {

using toolkit::rpc::TargetInfo;

TargetInfo Info(int32_t code, const std::string& message, const std::string& target) {
  TargetInfo info;
  info.set_code(code);
  info.set_message(message);
  info.set_target(target);
  return info;
}

struct EncodeCase {
  TargetInfo info;
  const char* want;
};

TEST(TargetInfoJson, EncodesByteForByte) {
  const EncodeCase cases[] = {
      {Info(0, "", ""), R"({"code":"OK"})"},
      {Info(12, "m", ""), R"({"code":"NOT_IMPLEMENTED","message":"m"})"},
      {Info(5, "", "users/7"), R"({"code":"NOT_FOUND","target":"users/7"})"},
      {Info(16, "who?", "t"), R"({"code":"UNAUTHENTICATED","message":"who?","target":"t"})"},
      {Info(99, "", ""), R"({"code":"99"})"},
      {Info(-1, "", ""), R"({"code":"-1"})"},
      {Info(3, "a<b & \"c\"\n", "\xE2\x80\xA8\xff"),
       R"({"code":"INVALID_ARGUMENT","message":"a\u003cb \u0026 \"c\"\n","target":"\u2028\ufffd"})"},
  };
  for (const EncodeCase& c : cases) {
    EXPECT_EQ(MarshalJSON(&c.info), c.want);
  }
  EXPECT_EQ(MarshalJSON(nullptr), R"({"code":"OK"})");
}

struct CodeCase {
  const char* json;
  int32_t want;
};

TEST(TargetInfoJson, DecodesCodes) {
  // Any text that is neither a name nor a whole int32 in decimal is UNKNOWN (2): "OK " keeps its
  // space, "99999999999" overflows, and "1e3" is not plain decimal.
  const CodeCase cases[] = {
      {R"({"code":"not_found"})", 5},
      {R"({"code":"NOT_FOUND"})", 5},
      {R"({"code":"UNIMPLEMENTED"})", 12},
      {R"({"code":"NOT_IMPLEMENTED"})", 12},
      {R"({"code":"not_Implemented"})", 12},
      {R"({"code":"teapot"})", 2},
      {R"({"code":"OK "})", 2},
      {R"({})", 0},
      {R"({"code":""})", 0},
      {R"({"code":"99"})", 99},
      {R"({"code":"-7"})", -7},
      {R"({"code":"99999999999"})", 2},
      {R"({"code":"1e3"})", 2},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.json);
    // Starting from a filled detail shows that decoding replaces every field, clearing message and
    // target when the JSON lacks them.
    TargetInfo info = Info(4, "old", "old");
    ASSERT_TRUE(UnmarshalJSON(info, c.json).ok());
    EXPECT_EQ(info.code(), c.want);
    EXPECT_EQ(info.message(), "");
    EXPECT_EQ(info.target(), "");
  }
}

TEST(TargetInfoJson, RoundTrips) {
  // Covers 12, whose written name differs from the descriptor's, and codes without a name (1234,
  // -3).
  for (const TargetInfo& info : {Info(0, "", ""), Info(12, "m", "t"), Info(7, "x\ty", ""), Info(1234, "", "z"),
                                 Info(-3, "<>", "&")}) {
    TargetInfo back;
    ASSERT_TRUE(UnmarshalJSON(back, MarshalJSON(&info)).ok());
    EXPECT_EQ(back.code(), info.code());
    EXPECT_EQ(back.message(), info.message());
    EXPECT_EQ(back.target(), info.target());
  }
}

TEST(TargetInfoJson, DecodesEscapes) {
  TargetInfo info;
  // An unknown member is ignored, provided it is a text.
  ASSERT_TRUE(UnmarshalJSON(info, R"({"message":"a\u003cb\n","target":"\u00e9","extra":"ignored"})").ok());
  EXPECT_EQ(info.message(), "a<b\n");
  EXPECT_EQ(info.target(), "\xC3\xA9");
}

TEST(TargetInfoJson, RejectsOtherJsonAndKeepsTheDetail) {
  // Covers parse failures, top-level values that are not objects, members that are not texts
  // (number, null, array) and text after the object.
  for (const char* json : {"", "{", "[]", "null", "\"code\"", R"({"code":5})", R"({"message":null})",
                           R"({"code":"OK"} x)", R"({"target":["a"]})"}) {
    SCOPED_TRACE(json);
    TargetInfo info = Info(4, "keep", "me");
    const absl::Status st = UnmarshalJSON(info, json);
    EXPECT_FALSE(st.ok());
    EXPECT_FALSE(st.message().empty());
    EXPECT_EQ(info.code(), 4);
    EXPECT_EQ(info.message(), "keep");
    EXPECT_EQ(info.target(), "me");
  }
}

}  // namespace
}  // namespace kestrun::errdetails
