#include "orm/query.h"

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "absl/status/status.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "robot_libs/base/status_macros.h"

namespace kestrun::orm {
namespace {

// Offsets of the "?" placeholders of `text`, skipping those inside quoted
// literals ('...', "...") and quoted identifiers (`...`). A backslash escapes
// the next character inside a literal, as MySQL reads it; a doubled quote
// closes and reopens the quote, which needs no special case.
std::vector<size_t> Placeholders(std::string_view text) {
  std::vector<size_t> at;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == '\\' && quote != '`') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '\'' || c == '"' || c == '`') {
      quote = c;
    } else if (c == '?') {
      at.push_back(i);
    }
  }
  return at;
}

// Whether the placeholder at `pos` stands alone between parentheses, as in
// "id IN (?)", so that a list fills those parentheses instead of adding its own.
bool Parenthesised(std::string_view text, size_t pos) {
  size_t before = pos;
  while (before > 0 && absl::ascii_isspace(text[before - 1])) --before;
  size_t after = pos + 1;
  while (after < text.size() && absl::ascii_isspace(text[after])) ++after;
  return before > 0 && text[before - 1] == '(' && after < text.size() && text[after] == ')';
}

// Appends one condition with its placeholders expanded.
absl::Status RenderCondition(const Condition& condition, Query::Rendered& out) {
  const std::string_view text = condition.text;
  const std::vector<size_t> at = Placeholders(text);
  if (at.size() != condition.values.size()) {
    return absl::InvalidArgumentError(absl::StrCat("condition \"", condition.text, "\" has ", at.size(),
                                                   " placeholders but ", condition.values.size(), " values"));
  }
  size_t copied = 0;
  for (size_t i = 0; i < at.size(); ++i) {
    out.sql.append(text.substr(copied, at[i] - copied));
    copied = at[i] + 1;
    const Value& value = condition.values[i];
    if (std::optional<Scalar> scalar = AsScalar(value)) {
      out.sql.push_back('?');
      out.params.push_back(*std::move(scalar));
      continue;
    }
    const List* list = std::get_if<List>(&value);
    const bool own_parens = !Parenthesised(text, at[i]);
    if (own_parens) out.sql.push_back('(');
    if (list->items.empty()) {
      out.sql.append("NULL");
    } else {
      for (size_t k = 0; k < list->items.size(); ++k) {
        out.sql.append(k == 0 ? "?" : ", ?");
        out.params.push_back(list->items[k]);
      }
    }
    if (own_parens) out.sql.push_back(')');
  }
  out.sql.append(text.substr(copied));
  return absl::OkStatus();
}

}  // namespace

std::optional<Scalar> AsScalar(const Value& value) {
  return std::visit(
      [](const auto& v) -> std::optional<Scalar> {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, List>) {
          return std::nullopt;
        } else {
          return Scalar(v);
        }
      },
      value);
}

Query Query::Where(std::string condition, std::vector<Value> values) const {
  Query next = *this;
  next.conditions_.push_back(Condition{std::move(condition), std::move(values)});
  return next;
}

absl::StatusOr<Query::Rendered> Query::RenderWhere() const {
  Rendered out;
  const bool several = conditions_.size() > 1;
  for (size_t i = 0; i < conditions_.size(); ++i) {
    if (i > 0) out.sql.append(" AND ");
    if (several) out.sql.push_back('(');
    KESTRUN_RETURN_IF_ERROR(RenderCondition(conditions_[i], out));
    if (several) out.sql.push_back(')');
  }
  return out;
}

}  // namespace kestrun::orm
