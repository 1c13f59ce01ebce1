/*
 * Decodes one UTF-8 character by lead-byte range, checking each continuation byte against
 * tightened bounds. IsValidUtf8 and ToValidUtf8 walk text with DecodeUtf8, stepping by each
 * result's length, and AppendUtf8 encodes the other way.
 */
#include "robot_libs/base/utf8.h"

namespace kestrun::base {

Utf8Char DecodeUtf8(std::string_view text, size_t pos) {
  // Length 1 makes callers step one byte and resynchronise on the next.
  constexpr Utf8Char kInvalid{kReplacementCharacter, 1, false};
  // No bounds check here; continuation reads go through cont, which checks pos + k < size first.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[pos + k]); };
  // Continuation byte k within [lo, hi]; the bounds of the first one exclude
  // overlong forms, surrogates and code points above U+10FFFF.
  const auto cont = [&](size_t k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return pos + k < text.size() && byte(k) >= lo && byte(k) <= hi;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  // C0 and C1 are excluded because they could only encode values below 0x80, which is overlong.
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (!cont(1)) return kInvalid;
    // For C3 A9: (0x03 << 6) | 0x29 = 0xE9.
    return {static_cast<char32_t>((lead & 0x1F) << 6 | (byte(1) & 0x3F)), 2, true};
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    // After E0 the second byte must be at least A0, else the value is below U+0800; after ED at
    // most 9F, else it is a surrogate.
    const unsigned char lo = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = lead == 0xED ? 0x9F : 0xBF;
    if (!cont(1, lo, hi) || !cont(2)) return kInvalid;
    return {static_cast<char32_t>((lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F)), 3, true};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // After F0 the second byte must be at least 90 (below U+10000 is overlong); after F4 at most
    // 8F (above U+10FFFF).
    const unsigned char lo = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = lead == 0xF4 ? 0x8F : 0xBF;
    if (!cont(1, lo, hi) || !cont(2) || !cont(3)) return kInvalid;
    return {static_cast<char32_t>((lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
                                  (byte(3) & 0x3F)),
            4, true};
  }
  // Reached for lone continuation bytes 80 to BF and for F5 to FF.
  return kInvalid;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // Skips the call for ASCII.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = DecodeUtf8(text, i);
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

std::string ToValidUtf8(std::string_view text) {
  // Valid text is copied without rebuilding it.
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  // Each replaced byte grows by two, so the headroom covers four replacements before reallocating.
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = DecodeUtf8(text, i);
    if (c.valid) {
      out.append(text.substr(i, c.length));
    } else {
      out.append(kReplacementUtf8);
    }
    // Invalid steps one byte, so "\xE2\x80" becomes two replacements.
    i += c.length;
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // For 0xE9: 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | cp >> 18));
    out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace kestrun::base
