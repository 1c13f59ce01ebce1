/*
 * Checks the collection operators: the paging constants, the text forms of sorting and search, and
 * the field-selection tree built by Add and changed by Delete. It also covers path splitting at
 * various delimiters, the leaf paths of AllFieldStrings, and the paging helpers, which are driven
 * by case tables.
 */
#include "query/collection_operators.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestrun::query {
namespace {

using ::testing::UnorderedElementsAre;
using toolkit::api::FieldSelection;
using toolkit::api::PageInfo;
using toolkit::api::Pagination;
using toolkit::api::SortCriteria;
using toolkit::api::Sorting;

TEST(PagingConstants, HaveTheirFixedValues) {
  EXPECT_EQ(kPageInfoLastToken, "null");
  // 1 << 30 is 1073741824.
  EXPECT_EQ(kPageInfoLastOffset, 1073741824);
  EXPECT_EQ(kDefaultPageLimit, 1000);
  EXPECT_EQ(kDefaultDelimiter, ".");
}

// Takes the order as an int so that tests can build orders that have no enum name.
SortCriteria Criteria(const std::string& tag, int order) {
  SortCriteria c;
  c.set_tag(tag);
  c.set_order(static_cast<SortCriteria::Order>(order));
  return c;
}

TEST(SortingText, NamesOrdersAndJoins) {
  Sorting sorting;
  // A sorting with no criteria gives an empty string.
  EXPECT_EQ(ToText(sorting), "");
  *sorting.add_criterias() = Criteria("name", SortCriteria::DESC);
  EXPECT_EQ(ToText(sorting), "name DESC");
  *sorting.add_criterias() = Criteria("id", SortCriteria::ASC);
  EXPECT_EQ(ToText(sorting), "name DESC, id ASC");
  EXPECT_EQ(ToText(Criteria("x", 7)), "x 7");
  // An empty tag still leaves the separating space, and -1 has no enum name, so it prints in
  // decimal.
  EXPECT_EQ(ToText(Criteria("", -1)), " -1");
}

TEST(SortingOrder, AscAndDescAreExclusive) {
  const std::pair<int, std::pair<bool, bool>> cases[] = {
      {SortCriteria::ASC, {true, false}}, {SortCriteria::DESC, {false, true}}, {5, {false, false}}};
  for (const auto& [order, want] : cases) {
    EXPECT_EQ(IsAsc(Criteria("t", order)), want.first) << order;
    EXPECT_EQ(IsDesc(Criteria("t", order)), want.second) << order;
  }
}

TEST(SearchingText, IsTheQuery) {
  toolkit::api::Searching s;
  s.set_query("name:abc");
  EXPECT_EQ(ToText(s), "name:abc");
}

TEST(FieldSelectionTree, AddKeepsExistingFields) {
  FieldSelection sel;
  Add(sel, "a.b");
  // Renaming b through Get lets the later Adds show that an existing field is not replaced.
  Get(sel, "a.b")->set_name("kept");
  Add(sel, "a.c");
  // d goes under the field keyed "b", whose name is now "kept".
  Add(sel, "a.b.d");
  ASSERT_EQ(sel.fields_size(), 1);
  const toolkit::api::Field& a = sel.fields().at("a");
  EXPECT_EQ(a.name(), "a");
  // a holds b and c once each, because the "a" element of each later path found the existing
  // field.
  EXPECT_EQ(a.subs_size(), 2);
  EXPECT_EQ(a.subs().at("b").name(), "kept");
  EXPECT_EQ(a.subs().at("b").subs().at("d").name(), "d");
  EXPECT_EQ(a.subs().at("c").name(), "c");
}

TEST(FieldSelectionTree, EmptyPathDoesNothing) {
  FieldSelection sel;
  Add(sel, "");
  EXPECT_EQ(sel.fields_size(), 0);
  Add(sel, "a");
  // Get and Delete refuse an empty path even when the tree is not empty.
  EXPECT_EQ(Get(sel, ""), nullptr);
  EXPECT_FALSE(Delete(sel, ""));
  EXPECT_EQ(sel.fields_size(), 1);
}

TEST(FieldSelectionTree, DeleteRemovesTheSubtreeAndKeepsTheParentMap) {
  FieldSelection sel;
  Add(sel, "a.b.c");
  EXPECT_TRUE(Delete(sel, "a.b"));
  ASSERT_NE(Get(sel, "a"), nullptr);
  // Deleting b leaves a in place with an empty subs map.
  EXPECT_EQ(Get(sel, "a")->subs_size(), 0);
  EXPECT_EQ(Get(sel, "a.b"), nullptr);
  EXPECT_EQ(Get(sel, "a.b.c"), nullptr);
  // A second delete of the same path finds nothing and reports false.
  EXPECT_FALSE(Delete(sel, "a.b"));
  // x is not in the top map, so FindParent stops early and nothing is removed.
  EXPECT_FALSE(Delete(sel, "x.y"));
  EXPECT_TRUE(Delete(sel, "a"));
  EXPECT_EQ(sel.fields_size(), 0);
}

struct SplitCase {
  const char* path;
  const char* delimiter;
  std::vector<std::string> leaves;  // AllFieldStrings after adding the path
};

TEST(FieldSelectionTree, SplitsAtEveryDelimiter) {
  const SplitCase cases[] = {
      {"a", ".", {"a"}},
      {"a.b.c", ".", {"a.b.c"}},
      {"a..b", ".", {"a..b"}},  // the middle element is empty
      {"a.b/c", "/", {"a.b.c"}},  // one field named "a.b" with the sub-field c
      {"a::b::c", "::", {"a.b.c"}},
      {"a:b", "::", {"a:b"}},
      {"a.b", "", {"a.b"}},     // an empty delimiter means "."
      {".", ".", {"."}},        // two empty elements
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " by " + c.delimiter);
    FieldSelection sel;
    Add(sel, c.path, c.delimiter);
    // One path gives one leaf, so the order of AllFieldStrings is fixed here.
    EXPECT_EQ(AllFieldStrings(sel), c.leaves);
    // Get splits the path the same way Add does, so it finds the field just added.
    EXPECT_NE(Get(sel, c.path, c.delimiter), nullptr);
  }
  FieldSelection sel;
  Add(sel, "a.b/c", "/");
  ASSERT_EQ(sel.fields_size(), 1);
  EXPECT_EQ(sel.fields().at("a.b").subs().at("c").name(), "c");
  // By the default delimiter this path starts with "a", and no such key exists; the only top key
  // is "a.b".
  EXPECT_EQ(Get(sel, "a.b.c"), nullptr);
  EXPECT_NE(Get(sel, "a.b/c", "/"), nullptr);
  // "a..b" by "." starts with "a", which is missing here too.
  EXPECT_EQ(Get(sel, "a..b"), nullptr);
}

TEST(FieldSelectionTree, AllFieldStringsUsesNamesNotKeys) {
  FieldSelection sel;
  // An empty selection gives no leaves and an empty text.
  EXPECT_TRUE(AllFieldStrings(sel).empty());
  EXPECT_EQ(ToText(sel), "");
  Add(sel, "a.b");
  Add(sel, "c");
  Add(sel, "d.e.f");
  Add(sel, "d.g");
  EXPECT_THAT(AllFieldStrings(sel), UnorderedElementsAre("a.b", "c", "d.e.f", "d.g"));
  (*sel.mutable_fields())["c"].set_name("renamed");
  EXPECT_THAT(AllFieldStrings(sel), UnorderedElementsAre("a.b", "renamed", "d.e.f", "d.g"));
  Delete(sel, "d.e.f");
  // Removing f leaves e with empty subs, so "d.e" becomes a leaf.
  EXPECT_THAT(AllFieldStrings(sel), UnorderedElementsAre("a.b", "renamed", "d.e", "d.g"));
}

TEST(FieldSelectionTree, ToTextJoinsLeavesWithComma) {
  FieldSelection sel;
  Add(sel, "a.b");
  Add(sel, "c");
  // Either order is accepted because the map's iteration order is not fixed.
  EXPECT_THAT(ToText(sel), ::testing::AnyOf("a.b,c", "c,a.b"));
}

TEST(FieldSelectionTree, DeepPathsNeedNoDeepStack) {
  std::string path = "f";
  // The path has 20001 elements: "f" followed by ".f" 20000 times.
  for (int i = 0; i < 20000; ++i) path += ".f";
  FieldSelection sel;
  Add(sel, path);
  EXPECT_NE(Get(sel, path), nullptr);
  // AllFieldStrings keeps its own stack, so this depth causes no recursion.
  const std::vector<std::string> leaves = AllFieldStrings(sel);
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0], path);
  // Take the chain apart from the bottom, so that no destructor recursion
  // depends on its depth.
  while (path.size() > 1) {
    ASSERT_TRUE(Delete(sel, path));
    // Dropping ".f" each round deletes the deepest field; the loop ends at "f", which stays in the
    // top map.
    path.resize(path.size() - 2);
  }
}

struct FirstPageCase {
  // An absent pagination stands for passing nullptr.
  std::optional<std::pair<const char*, int32_t>> pagination;  // token, offset
  bool want;
};

TEST(Paging, FirstPage) {
  // "null" is the last-page token and marks the first page at any offset. Offset 0 marks it with
  // any token. "NULL" differs in case and does not match.
  const FirstPageCase cases[] = {
      {std::nullopt, true},        {{{"", 0}}, true},        {{{"null", 20}}, true},
      {{{"", 20}}, false},         {{{"abc", 0}}, true},     {{{"NULL", 20}}, false},
  };
  for (const FirstPageCase& c : cases) {
    if (!c.pagination) {
      EXPECT_EQ(FirstPage(nullptr), c.want);
      continue;
    }
    Pagination p;
    p.set_page_token(c.pagination->first);
    p.set_offset(c.pagination->second);
    EXPECT_EQ(FirstPage(&p), c.want) << c.pagination->first << " " << c.pagination->second;
  }
}

struct LimitCase {
  int32_t limit;
  std::optional<int32_t> default_limit;
  int32_t want;
};

TEST(Paging, DefaultLimit) {
  // Defaults of -5 and 0 fall back to 1000, while a limit of -3 is kept.
  const LimitCase cases[] = {
      {0, std::nullopt, 1000}, {0, 50, 50}, {0, -5, 1000}, {0, 0, 1000},
      {7, std::nullopt, 7},    {7, 50, 7},  {-3, 50, -3},
  };
  for (const LimitCase& c : cases) {
    Pagination p;
    p.set_limit(c.limit);
    // -999 only stands for an absent default in the failure message.
    EXPECT_EQ(DefaultLimit(&p, c.default_limit), c.want) << c.limit << " " << c.default_limit.value_or(-999);
  }
  EXPECT_EQ(DefaultLimit(nullptr), 1000);
  // With no pagination, a positive default is used.
  EXPECT_EQ(DefaultLimit(nullptr, 20), 20);
}

TEST(Paging, LastPageMarks) {
  EXPECT_FALSE(NoMore(nullptr));
  PageInfo info;
  // A default PageInfo, with offset 0 and an empty token, carries no last-page mark.
  EXPECT_FALSE(NoMore(&info));
  SetLastOffset(info);
  EXPECT_EQ(info.offset(), 1073741824);
  EXPECT_TRUE(NoMore(&info));

  PageInfo by_token;
  // Offset 3 is no mark, so the token alone makes NoMore true.
  by_token.set_offset(3);
  SetLastToken(by_token);
  EXPECT_EQ(by_token.page_token(), "null");
  EXPECT_TRUE(NoMore(&by_token));
}

}  // namespace
}  // namespace kestrun::query
