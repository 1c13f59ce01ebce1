/*
 * Checks the notation helpers by their outputs: literal strings are compared character for
 * character, bound values are compared as Value variants, and WhereIds is checked through the
 * condition list of the Query it returns. The table-driven tests run each case under SCOPED_TRACE,
 * so a failure names its case.
 */
#include "orm/notation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/str_format.h"

namespace kestrun::orm {
namespace {

::utils::UUID Id(std::string bytes) {
  ::utils::UUID id;
  id.set_uuid(std::move(bytes));
  return id;
}

TEST(OrmNotation, IdLiteralWritesUpperCaseHexPerByte) {
  const struct {
    std::string bytes;
    std::string want;
  } cases[] = {
      {std::string("\xab\x05", 2), "0xAB05"},
      {std::string(16, '\0'), "0x00000000000000000000000000000000"},
      {std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16),
       "0x00112233445566778899AABBCCDDEEFF"},
      {std::string("\x7f\x80", 2), "0x7F80"},  // the sign bit does not leak into the digits
      {"", "0x00"},                            // still a valid literal
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(IdLiteral(Id(c.bytes)), c.want);
  }
  // The literal is what a hook splices into its condition.
  EXPECT_EQ(absl::StrFormat("customer_id = %s", IdLiteral(Id(std::string(1, '\x0a')))), "customer_id = 0x0A");
}

TEST(OrmNotation, IdValuesBindRawBytesInOrder) {
  const std::string a(16, '\x01');
  EXPECT_EQ(IdValue(Id(a)), Value(Bytes{a}));

  google::protobuf::RepeatedPtrField<::utils::UUID> ids;
  *ids.Add() = Id(a);
  // Add() appends a default UUID whose uuid() is empty, so IdList keeps its place with Bytes{""}
  // instead of skipping it.
  ids.Add();  // an absent element contributes an empty value
  *ids.Add() = Id("\x02");
  EXPECT_EQ(IdList(ids), Value(List{{Bytes{a}, Bytes{""}, Bytes{"\x02"}}}));
  // An empty repeated field gives a List with no items, which RenderWhere writes as "(NULL)".
  EXPECT_EQ(IdList({}), Value(List{}));
}

TEST(OrmNotation, PatternWrapsWithoutEscaping) {
  EXPECT_EQ(Pattern("abc"), "%abc%");
  // Empty text still gets both wildcards, so "%%" matches every non-NULL value.
  EXPECT_EQ(Pattern(""), "%%");
  EXPECT_EQ(Pattern("a_b%c"), "%a_b%c%");
}

TEST(OrmNotation, SharedConditions) {
  EXPECT_EQ(IdEquals("map_id", Id("\x0a\xff")), "map_id = 0x0AFF");
  EXPECT_EQ(IdEquals("map_id", Id("")), "map_id = 0x00");
  EXPECT_EQ(WhereDeleted(Query(), false).conditions(), (std::vector<Condition>{{"deleted_at IS NULL", {}}}));
  EXPECT_EQ(WhereDeleted(Query(), true).conditions(), (std::vector<Condition>{{"NOT (deleted_at IS NULL)", {}}}));
}

TEST(OrmNotation, WhereIdsTreatsAnAbsentOrEmptyListAsTheFilterSays) {
  const ::utils::UUIDs none;
  ::utils::UUIDs two;
  *two.add_uuids() = Id("\x01");
  *two.add_uuids() = Id("\x02");
  const Condition with_two{"id IN ?", {List{{Bytes{"\x01"}, Bytes{"\x02"}}}}};
  // This is what kMatchNone appends for a present but empty list: the condition still carries its
  // one value, an empty List.
  const Condition with_none{"id IN ?", {List{}}};
  const struct {
    const char* name;
    EmptyIds empty;
    bool present;
    const ::utils::UUIDs& ids;
    std::vector<Condition> want;  // after "seed = 1"
    const char* error;            // when set, the refusal
  } cases[] = {
      {"skip: absent", EmptyIds::kSkip, false, none, {}, nullptr},
      {"skip: empty", EmptyIds::kSkip, true, none, {}, nullptr},
      {"skip: two", EmptyIds::kSkip, true, two, {with_two}, nullptr},
      {"match none: absent", EmptyIds::kMatchNone, false, none, {}, nullptr},
      {"match none: empty", EmptyIds::kMatchNone, true, none, {with_none}, nullptr},
      {"match none: two", EmptyIds::kMatchNone, true, two, {with_two}, nullptr},
      {"refuse: absent", EmptyIds::kRefuse, false, none, {}, "ids is empty"},
      {"refuse: empty", EmptyIds::kRefuse, true, none, {}, "ids is empty"},
      {"refuse: two", EmptyIds::kRefuse, true, two, {with_two}, nullptr},
  };
  // Every query starts with this seed, so the expected list is the seed followed by c.want. A case
  // that adds nothing is then told apart from one that dropped the conditions already on the
  // query.
  const Condition seed{"seed = 1", {}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    absl::StatusOr<Query> got =
        WhereIds(Query().Where(seed.text), "id IN ?", c.present, c.ids, c.empty, "ids is empty");
    // A refused case returns InvalidArgumentError carrying the refusal text, so its query is never
    // inspected.
    if (c.error != nullptr) {
      EXPECT_EQ(got.status(), absl::InvalidArgumentError(c.error));
      continue;
    }
    ASSERT_TRUE(got.ok()) << got.status();
    std::vector<Condition> want = {seed};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(got->conditions(), want);
  }
}

TEST(OrmNotation, TimeValueKeepsSecondsAndNanos) {
  google::protobuf::Timestamp t;
  // TimeValue copies seconds and nanos without any range check, so the lowest Timestamp seconds
  // and the largest nanos come back unchanged.
  t.set_seconds(-62135596800);  // 0001-01-01T00:00:00Z
  t.set_nanos(999999999);
  EXPECT_EQ(TimeValue(t), Value(TimePoint{-62135596800, 999999999}));
}

}  // namespace
}  // namespace kestrun::orm
