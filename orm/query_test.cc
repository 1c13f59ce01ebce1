/*
 * Tests how Query collects conditions through Where and renders them with RenderWhere into the
 * text of a SQL WHERE clause plus its ordered bind parameters. One loop runs a table of RenderCase
 * rows, adding each row's conditions through Where in order before rendering. A second test checks
 * that a condition whose count of ? placeholders differs from its values is refused. A third
 * checks that Where returns a new Query and leaves the one it was called on unchanged.
 */
#include "orm/query.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrun::orm {
namespace {

using ::testing::HasSubstr;

// Byte values used as bind parameters: kA is two bytes, kB and kC sixteen each, so a List can hold
// distinct entries.
const Bytes kA{std::string("\xab\x05", 2)};
const Bytes kB{std::string(16, '\x01')};
const Bytes kC{std::string(16, '\xff')};

// One table row: the conditions to add in order, the SQL text RenderWhere must give, and the flat
// parameter list it must bind, with each List spread into its elements.
struct RenderCase {
  const char* name;
  std::vector<Condition> conditions;
  std::string sql;
  std::vector<Scalar> params;
};

// The rows pin the rendering rules: one condition stands bare, several are each parenthesised and
// joined by AND, a List turns its ? into (?, ?) and an empty List into (NULL), parentheses already
// written around the ? are filled rather than doubled, and a ? inside quotes or backticks is text
// and not a placeholder.
std::vector<RenderCase> RenderCases() {
  return {
      {"none", {}, "", {}},
      {"one condition stands bare", {{"deleted_at IS NULL", {}}}, "deleted_at IS NULL", {}},
      {"a lone OR condition stays bare", {{"a = ? OR b = ?", {int64_t{1}, int64_t{2}}}}, "a = ? OR b = ?",
       {int64_t{1}, int64_t{2}}},
      {"several are each parenthesised",
       {{"customer_id = 0xAB05", {}}, {"name LIKE ? OR code LIKE ?", {std::string("%x%"), std::string("%x%")}},
        {"deleted_at IS NULL", {}}},
       "(customer_id = 0xAB05) AND (name LIKE ? OR code LIKE ?) AND (deleted_at IS NULL)",
       {std::string("%x%"), std::string("%x%")}},
      {"list of two expands", {{"id IN ?", {List{{kA, kB}}}}}, "id IN (?, ?)", {kA, kB}},
      {"list of three beside a scalar",
       {{"map_id = ?", {kC}}, {"id IN ?", {List{{kA, kB, kC}}}}},
       "(map_id = ?) AND (id IN (?, ?, ?))",
       {kC, kA, kB, kC}},
      {"list of one", {{"id IN ?", {List{{kA}}}}}, "id IN (?)", {kA}},
      {"empty list matches nothing", {{"id IN ?", {List{}}}}, "id IN (NULL)", {}},
      {"written parentheses are filled", {{"id in (?)", {List{{kA, kB}}}}}, "id in (?, ?)", {kA, kB}},
      {"written parentheses with spaces", {{"id in ( ? )", {List{{kA, kB}}}}}, "id in ( ?, ? )", {kA, kB}},
      {"written parentheses, empty list", {{"id in (?)", {List{}}}}, "id in (NULL)", {}},
      {"list as the first of a row gets its own pair",
       {{"(a, b) IN ((?, ?))", {List{{int64_t{1}}}, int64_t{2}}}},
       "(a, b) IN (((?), ?))",
       {int64_t{1}, int64_t{2}}},
      {"every scalar kind binds as it is",
       {{"a = ? AND b = ? AND c = ? AND d = ? AND e = ? AND f = ? AND g = ?",
         {std::monostate(), true, int64_t{-7}, 2.5, std::string("t"), kA, TimePoint{-62135596800, 5}}}},
       "a = ? AND b = ? AND c = ? AND d = ? AND e = ? AND f = ? AND g = ?",
       {std::monostate(), true, int64_t{-7}, 2.5, std::string("t"), kA, TimePoint{-62135596800, 5}}},
      {"question marks inside quotes are text",
       {{"note = '?' AND `q?` = ? AND x = \"it\\\"?\" AND y = 'a''?'", {int64_t{3}}}},
       "note = '?' AND `q?` = ? AND x = \"it\\\"?\" AND y = 'a''?'",
       {int64_t{3}}},
  };
}

TEST(OrmQuery, RenderExpandsAndCombines) {
  for (const RenderCase& c : RenderCases()) {
    SCOPED_TRACE(c.name);
    Query q;
    // Where returns a new Query, so each result must be assigned back to q; calling it alone would
    // leave q without conditions.
    for (const Condition& cond : c.conditions) q = q.Where(cond.text, cond.values);
    absl::StatusOr<Query::Rendered> got = q.RenderWhere();
    ASSERT_TRUE(got.ok()) << got.status();
    EXPECT_EQ(got->sql, c.sql);
    EXPECT_EQ(got->params, c.params);
  }
}

// Each bad condition follows a valid one, so the error must come from the second condition, and
// its message must quote that condition's text. In the last case the quoted ? is text, which
// leaves one value with no placeholder.
TEST(OrmQuery, RenderRefusesPlaceholderValueMismatch) {
  const Condition cases[] = {
      {"a = ?", {}},
      {"a = ? AND b = ?", {int64_t{1}}},
      {"a = 1", {int64_t{1}}},
      {"a = '?'", {int64_t{1}}},
  };
  for (const Condition& c : cases) {
    SCOPED_TRACE(c.text);
    absl::StatusOr<Query::Rendered> got = Query().Where("ok = ?", {true}).Where(c.text, c.values).RenderWhere();
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.status().code(), absl::StatusCode::kInvalidArgument);
    EXPECT_THAT(got.status().message(), HasSubstr(c.text));
  }
}

TEST(OrmQuery, WhereLeavesTheOriginalHandleUnchanged) {
  const Query base = Query().Where("a = ?", {int64_t{1}});
  const Query left = base.Where("b = ?", {int64_t{2}});
  // The List is kept as given in the stored condition; it is expanded only when rendering.
  const Query right = base.Where("c IN ?", {List{{int64_t{3}}}});
  ASSERT_EQ(base.conditions().size(), 1u);
  EXPECT_EQ(left.conditions().back(), (Condition{"b = ?", {int64_t{2}}}));
  EXPECT_EQ(right.conditions().back(), (Condition{"c IN ?", {List{{int64_t{3}}}}}));
  EXPECT_EQ(base.RenderWhere()->sql, "a = ?");
  EXPECT_EQ(left.RenderWhere()->sql, "(a = ?) AND (b = ?)");
}

}  // namespace
}  // namespace kestrun::orm
