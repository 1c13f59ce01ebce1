/*
 * Tests that AddField keeps order, that the JSON output is exact and sorted, that decoding appends
 * to existing descriptions, that a round trip holds, and that rejected JSON leaves FieldInfo
 * unchanged.
 */
#include "rpc/errfields/error_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrun::errfields {
namespace {

using toolkit::rpc::FieldInfo;

// Returns an empty vector for a missing target, so it cannot tell a missing target from an empty
// list; the decoding test uses count for that.
std::vector<std::string> Descriptions(const FieldInfo& info, const std::string& target) {
  auto it = info.fields().find(target);
  if (it == info.fields().end()) return {};
  return {it->second.values().begin(), it->second.values().end()};
}

TEST(FieldInfo, AddFieldAppendsInOrder) {
  FieldInfo info;
  AddField(info, "name", "d1");
  AddField(info, "name", "d2");
  AddField(info, "", "empty target");
  EXPECT_EQ(Descriptions(info, "name"), (std::vector<std::string>{"d1", "d2"}));
  EXPECT_EQ(Descriptions(info, ""), (std::vector<std::string>{"empty target"}));
}

TEST(FieldInfoJson, EncodesByteForByte) {
  FieldInfo info;
  EXPECT_EQ(MarshalJSON(info), "{}");
  AddField(info, "name", "d1");
  AddField(info, "name", "d2");
  EXPECT_EQ(MarshalJSON(info), R"({"name":["d1","d2"]})");
  AddField(info, "Zeta", "<b>");
  AddField(info, "\xC3\xA9", "x");
  (*info.mutable_fields())["age"];  // a target without descriptions
  // Byte order puts "Zeta" (upper case) before "age" and the two-byte target last; "<" and ">"
  // come out escaped.
  EXPECT_EQ(MarshalJSON(info),
            "{\"Zeta\":[\"\\u003cb\\u003e\"],\"age\":[],\"name\":[\"d1\",\"d2\"],\"\xC3\xA9\":[\"x\"]}");
}

TEST(FieldInfoJson, DecodeAppendsToWhatIsThere) {
  FieldInfo info;
  AddField(info, "name", "d0");
  ASSERT_TRUE(UnmarshalJSON(info, R"({"name":["d1","d2"],"age":[],"id":["\u003c"]})").ok());
  // The earlier "d0" stays first, and the decoded descriptions follow it in array order.
  EXPECT_EQ(Descriptions(info, "name"), (std::vector<std::string>{"d0", "d1", "d2"}));
  EXPECT_EQ(Descriptions(info, "id"), (std::vector<std::string>{"<"}));
  EXPECT_EQ(info.fields().count("age"), 0u);  // an empty array creates no entry
}

TEST(FieldInfoJson, RoundTrips) {
  FieldInfo info;
  AddField(info, "a", "x & y");
  AddField(info, "b", "");
  AddField(info, "b", "\n");
  FieldInfo back;
  ASSERT_TRUE(UnmarshalJSON(back, MarshalJSON(info)).ok());
  // Compares the two encodings, which are both sorted, so map order plays no part.
  EXPECT_EQ(MarshalJSON(back), MarshalJSON(info));
}

TEST(FieldInfoJson, RejectsOtherJsonAndKeepsTheInfo) {
  for (const char* json : {"", "[", "null", "[]", R"({"a":"x"})", R"({"a":["x",1]})", R"({"a":[null]})",
                           R"({"a":["x"],"b":{}})", R"({"a":["x"]}])"}) {
    SCOPED_TRACE(json);
    FieldInfo info;
    AddField(info, "keep", "me");
    const absl::Status st = UnmarshalJSON(info, json);
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(MarshalJSON(info), R"({"keep":["me"]})");
  }
}

}  // namespace
}  // namespace kestrun::errfields
