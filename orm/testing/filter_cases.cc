/*
 * Prints Values and Conditions readably for test failure messages. It also checks a query's
 * rendered WHERE clause against one worked out here from the expected conditions. ExpectRendersAs
 * splits each condition's text at its ? marks, expands list values and gathers the expected
 * parameters in the same order. It then compares both the SQL and the parameters with what
 * RenderWhere returns.
 */
#include "orm/testing/filter_cases.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"

namespace kestrun::orm {
namespace {

void PrintOne(std::monostate, std::ostream* os) { *os << "NULL"; }
void PrintOne(bool b, std::ostream* os) { *os << (b ? "true" : "false"); }
void PrintOne(int64_t i, std::ostream* os) { *os << i; }
void PrintOne(double d, std::ostream* os) { *os << d; }
void PrintOne(const std::string& s, std::ostream* os) { *os << '"' << s << '"'; }
// Two bytes 0x0a and 0xff print as 0x0AFF.
void PrintOne(const Bytes& b, std::ostream* os) {
  *os << "0x" << absl::AsciiStrToUpper(absl::BytesToHexString(b.data));
}
void PrintOne(const TimePoint& t, std::ostream* os) { *os << t.seconds << "s+" << t.nanos << "ns"; }
void PrintOne(const List& l, std::ostream* os) {
  *os << "[";
  for (size_t i = 0; i < l.items.size(); ++i) {
    if (i > 0) *os << ", ";
    // Items are Scalars and go to the Scalar overload.
    PrintTo(l.items[i], os);
  }
  *os << "]";
}

}  // namespace

void PrintTo(const Scalar& value, std::ostream* os) {
  std::visit([os](const auto& v) { PrintOne(v, os); }, value);
}

void PrintTo(const Value& value, std::ostream* os) {
  std::visit([os](const auto& v) { PrintOne(v, os); }, value);
}

void PrintTo(const Condition& condition, std::ostream* os) {
  *os << '"' << condition.text << '"';
  for (const Value& v : condition.values) {
    *os << " ";
    PrintTo(v, os);
  }
}

namespace testing {

void ExpectRendersAs(const Query& got, const std::vector<Condition>& want) {
  Query::Rendered expected;
  std::vector<std::string> parts;
  for (const Condition& c : want) {
    // A text with n marks splits into n+1 pieces; the assertion requires exactly one value per
    // mark.
    const std::vector<absl::string_view> pieces = absl::StrSplit(c.text, '?');
    ASSERT_EQ(pieces.size(), c.values.size() + 1) << c.text;
    std::string sql(pieces[0]);
    for (size_t i = 0; i < c.values.size(); ++i) {
      if (const List* list = std::get_if<List>(&c.values[i])) {
        const std::string items =
            list->items.empty() ? "NULL" : absl::StrJoin(std::vector<std::string>(list->items.size(), "?"), ", ");
        // With "a IN (?)" and three items the marks go inside the written parentheses as "a IN (?,
        // ?, ?)". A bare "a IN ?" gets a pair of its own, and an empty list renders as NULL.
        const bool written = absl::EndsWith(pieces[i], "(") && absl::StartsWith(pieces[i + 1], ")");
        absl::StrAppend(&sql, written ? items : absl::StrCat("(", items, ")"));
        expected.params.insert(expected.params.end(), list->items.begin(), list->items.end());
      } else {
        sql.push_back('?');
        expected.params.push_back(*AsScalar(c.values[i]));
      }
      absl::StrAppend(&sql, pieces[i + 1]);
    }
    // A single condition stays bare; with several, each is wrapped, as in (x = ?) AND (y = ?).
    parts.push_back(want.size() > 1 ? absl::StrCat("(", sql, ")") : sql);
  }
  expected.sql = absl::StrJoin(parts, " AND ");

  absl::StatusOr<Query::Rendered> rendered = got.RenderWhere();
  ASSERT_TRUE(rendered.ok()) << rendered.status();
  EXPECT_EQ(rendered->sql, expected.sql);
  EXPECT_EQ(rendered->params, expected.params);
}

}  // namespace testing
}  // namespace kestrun::orm
