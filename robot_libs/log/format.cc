/*
 * Holds the out-of-line parts of log formatting: shortest round-trip double text, quoting with
 * backslash escapes, and FormatArgs. FormatArgs walks fmt, consumes the ArgRefs in order, and
 * writes each one through its own append function. It marks a verb with no argument left as
 * MISSING and appends surplus arguments as EXTRA.
 */
#include "robot_libs/log/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kestrun::log {

// The shortest text that reads back as `v`, in the form of %v for floating
// point numbers: decimal notation, or exponent notation (at least two
// exponent digits) when the decimal exponent is below -4 or at least 6.
void AppendPlain(std::string& out, double v) {
  if (std::isnan(v)) return out.append("NaN"), void();
  if (std::isinf(v)) return out.append(v > 0 ? "+Inf" : "-Inf"), void();
  char buf[64];
  int digits = 1;
  // Finds the fewest significant digits whose %e text reads back equal. For 0.1, one digit gives
  // "1e-01", which matches. If no count up to 16 matches, the loop ends at 17.
  for (; digits < 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
  // The exponent is read back from the %e text: 1234.5 needs five digits, giving "1.2345e+03" and
  // exponent 3.
  const int exponent = v == 0 ? 0 : std::atoi(std::strchr(buf, 'e') + 1);
  if (exponent < -4 || exponent >= 6) {
    out.append(buf);
    return;
  }
  // Decimals are digits minus one minus the exponent, and never negative. 1234.5 gets 5-1-3=1 and
  // prints "1234.5"; 100.0 gets max(1-1-2,0)=0 and prints "100".
  std::snprintf(buf, sizeof buf, "%.*f", std::max(digits - 1 - exponent, 0), v);
  out.append(buf);
}

void AppendQuotedText(std::string& out, std::string_view v) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (unsigned char c : v) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Control bytes and DEL become \x plus two lower-case hex digits; bytes from 0x80 up are
        // copied raw.
        if (c < 0x20 || c == 0x7f) {
          out += "\\x";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

namespace internal {

std::string FormatArgs(std::string_view fmt, const ArgRef* args, size_t count) {
  std::string out;
  out.reserve(fmt.size() + 16 * count);
  size_t next = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    const char c = fmt[i];
    // Any plain character, and a '%' that ends fmt, are copied literally, so "50%" stays "50%".
    if (c != '%' || i + 1 == fmt.size()) {
      out.push_back(c);
      continue;
    }
    const char verb = fmt[++i];
    if (verb == '%') {
      out.push_back('%');
      continue;
    }
    // No argument is consumed here, so the verb letter shows in the marker, for example
    // "%!d(MISSING)".
    if (next >= count) {
      out += "%!";
      out.push_back(verb);
      out += "(MISSING)";
      continue;
    }
    const ArgRef& arg = args[next++];
    // %q quotes the argument's plain text. Every other verb, known or not, writes the plain text
    // as is.
    if (verb == 'q') {
      AppendQuotedText(out, arg.text());
    } else {
      arg.append(out, arg.ptr);
    }
  }
  // Surplus arguments are written one after another, each in its own EXTRA marker.
  for (; next < count; ++next) {
    out += "%!(EXTRA ";
    args[next].append(out, args[next].ptr);
    out += ")";
  }
  return out;
}

}  // namespace internal
}  // namespace kestrun::log
