#include "orm/names.h"

#include <array>

#include "absl/strings/ascii.h"

namespace kestrun::orm {
namespace {

// In the order in which they are tried at each position: the first that
// matches wins, so "HTTPS" is taken as "HTTP" followed by "S".
constexpr std::array<std::string_view, 33> kInitialisms = {
    "API", "ASCII", "CPU",  "CSS", "DNS", "EOF", "GUID", "HTML", "HTTP", "HTTPS", "ID",
    "IP",  "JSON",  "LHS",  "QPS", "RAM", "RHS", "RPC",  "SLA",  "SMTP", "SSH",   "TLS",
    "TTL", "UID",   "UI",   "UUID", "URI", "URL", "UTF8", "VM",  "XML",  "XSRF",  "XSS",
};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string RewriteInitialisms(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  size_t i = 0;
  while (i < name.size()) {
    std::string_view rest = name.substr(i);
    bool matched = false;
    for (std::string_view initialism : kInitialisms) {
      if (StartsWith(rest, initialism)) {
        out += initialism[0];
        for (char c : initialism.substr(1)) out += absl::ascii_tolower(static_cast<unsigned char>(c));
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
bool IsPlural(std::string_view snake) {
  return EndsWith(snake, "s") && !EndsWith(snake, "ss") && !EndsWith(snake, "us") &&
         !EndsWith(snake, "is");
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
    out += upper_next ? absl::ascii_toupper(static_cast<unsigned char>(c)) : c;
    upper_next = false;
  }
  return out;
}

std::string ColumnName(std::string_view record_field) {
  const std::string name = RewriteInitialisms(record_field);
  std::string out;
  out.reserve(name.size() + 8);
  const size_t n = name.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = name[i];
    if (!IsUpper(c)) {
      out += c;
      continue;
    }
    bool underscore = false;
    if (i > 0) {
      const char prev = name[i - 1];
      if (i + 1 == n) {
        underscore = !IsUpper(prev);
      } else {
        const char next = name[i + 1];
        const bool continues_capitals = IsUpper(prev) && (IsUpper(next) || IsDigit(next));
        underscore = prev != '_' && next != '_' && !continues_capitals;
      }
    }
    if (underscore) out += '_';
    out += static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string TableName(std::string_view entity) {
  std::string snake = ColumnName(entity);
  if (snake == "data" || EndsWith(snake, "_data") || IsPlural(snake)) return snake;
  const size_t n = snake.size();
  if (EndsWith(snake, "is")) {
    snake.replace(n - 2, 2, "es");
  } else if (n >= 2 && snake[n - 1] == 'y' && !IsVowel(snake[n - 2])) {
    snake.replace(n - 1, 1, "ies");
  } else if (EndsWith(snake, "s") || EndsWith(snake, "x") || EndsWith(snake, "z") ||
             EndsWith(snake, "ch") || EndsWith(snake, "sh")) {
    snake += "es";
  } else {
    snake += 's';
  }
  return snake;
}

}  // namespace kestrun::orm
