/*
 * Derives record field, column and table names from schema names. Snake case becomes upper camel
 * case for record fields. Columns first have known initialisms rewritten to a single capital, then
 * are split into lower snake case at word starts. Tables take the column form and pluralise its
 * last word.
 */
#include "orm/names.h"

#include <array>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"

namespace kestrun::orm {
namespace {

// In the order in which they are tried at each position: the first that
// matches wins, so "HTTPS" is taken as "HTTP" followed by "S".
constexpr std::array<absl::string_view, 33> kInitialisms = {
    "API", "ASCII", "CPU",  "CSS", "DNS", "EOF", "GUID", "HTML", "HTTP", "HTTPS", "ID",
    "IP",  "JSON",  "LHS",  "QPS", "RAM", "RHS", "RPC",  "SLA",  "SMTP", "SSH",   "TLS",
    "TTL", "UID",   "UI",   "UUID", "URI", "URL", "UTF8", "VM",  "XML",  "XSRF",  "XSS",
};

// Scans left to right. At each position the first listed initialism that matches is rewritten and
// skipped; otherwise one character is copied. So "ZoneID" gives "ZoneId", "HTTPSUrl" gives
// "HttpSUrl", and lower-case text is never matched.
std::string RewriteInitialisms(absl::string_view name) {
  std::string out;
  out.reserve(name.size());
  size_t i = 0;
  while (i < name.size()) {
    const absl::string_view rest = name.substr(i);
    bool matched = false;
    for (absl::string_view initialism : kInitialisms) {
      if (absl::StartsWith(rest, initialism)) {
        out += initialism[0];
        out += absl::AsciiStrToLower(initialism.substr(1));
        i += initialism.size();
        matched = true;
        break;
      }
    }
    if (!matched) out += name[i++];
  }
  return out;
}

// A last word that is already plural: ends in "s", but not in a singular
// "ss", "us" or "is" ("Layouts", not "Class", "Status", "Analysis").
bool IsPlural(absl::string_view snake) {
  return absl::EndsWith(snake, "s") && !absl::EndsWith(snake, "ss") && !absl::EndsWith(snake, "us") &&
         !absl::EndsWith(snake, "is");
}

bool IsVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

}  // namespace

std::string RecordFieldName(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  bool upper_next = true;
  for (char c : field) {
    if (c == '_') {
      upper_next = true;
      continue;
    }
    // Only the character right after an underscore, or the first one, is upper-cased, and digits
    // pass through unchanged ("map_2d" gives "Map2d"). Other letters are copied as they are, so
    // "PBStreamAddr" stays.
    out += upper_next ? absl::ascii_toupper(c) : c;
    upper_next = false;
  }
  return out;
}

std::string ColumnName(std::string_view record_field) {
  const std::string name = RewriteInitialisms(absl::string_view(record_field.data(), record_field.size()));
  std::string out;
  out.reserve(name.size() + 8);
  const size_t n = name.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = name[i];
    if (!absl::ascii_isupper(c)) {
      out += c;
      continue;
    }
    // A capital gets an underscore unless it is first, touches an underscore, or sits in a run of
    // capitals followed by a capital or digit. A last capital gets one only when the character
    // before is not a capital: "ABc" gives "a_bc", and "X3D" gives "x3_d".
    bool underscore = false;
    if (i > 0) {
      const char prev = name[i - 1];
      if (i + 1 == n) {
        underscore = !absl::ascii_isupper(prev);
      } else {
        const char next = name[i + 1];
        const bool continues_capitals =
            absl::ascii_isupper(prev) && (absl::ascii_isupper(next) || absl::ascii_isdigit(next));
        underscore = prev != '_' && next != '_' && !continues_capitals;
      }
    }
    if (underscore) out += '_';
    out += absl::ascii_tolower(c);
  }
  return out;
}

std::string TableName(std::string_view entity) {
  std::string snake = ColumnName(entity);
  // "Metadata" does not stay, since "data" counts only as a word of its own.
  if (snake == "data" || absl::EndsWith(snake, "_data") || IsPlural(snake)) return snake;
  const size_t n = snake.size();
  // "analysis" becomes "analyses", "category" becomes "categories" while "key" only adds s, and
  // "status", "box" and "batch" take "es".
  if (absl::EndsWith(snake, "is")) {
    snake.replace(n - 2, 2, "es");
  } else if (n >= 2 && snake[n - 1] == 'y' && !IsVowel(snake[n - 2])) {
    snake.replace(n - 1, 1, "ies");
  } else if (absl::EndsWith(snake, "s") || absl::EndsWith(snake, "x") || absl::EndsWith(snake, "z") ||
             absl::EndsWith(snake, "ch") || absl::EndsWith(snake, "sh")) {
    snake += "es";
  } else {
    snake += 's';
  }
  return snake;
}

}  // namespace kestrun::orm
