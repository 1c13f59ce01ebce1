// UTF-8 decoding shared by every part of the project that reads text byte by
// byte: one decoder, one notion of what is valid.
//
// Valid means well-formed UTF-8 as Unicode defines it: no overlong forms, no
// surrogates (U+D800 to U+DFFF), nothing above U+10FFFF, no truncated
// sequence. A byte that does not start a valid sequence is one invalid
// character of length 1; readers that replace it write U+FFFD in its place.
#ifndef KESTRUN_ROBOT_LIBS_BASE_UTF8_H_
#define KESTRUN_ROBOT_LIBS_BASE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrun::base {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
// U+FFFD encoded as UTF-8.
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

struct Utf8Char {
  char32_t code_point;  // kReplacementCharacter when not valid
  size_t length;        // bytes taken: 1 to 4; always 1 when not valid
  bool valid;
};

// Decodes the character that starts at text[pos]; pos must be below
// text.size().
Utf8Char DecodeUtf8(std::string_view text, size_t pos);

// True when `text` is valid UTF-8 throughout.
bool IsValidUtf8(std::string_view text);

// `text` with each byte that is not part of a valid sequence replaced by
// U+FFFD; valid text comes back unchanged.
std::string ToValidUtf8(std::string_view text);

// Appends the UTF-8 encoding of `code_point` (at most U+10FFFF, no surrogate).
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace kestrun::base

#endif  // KESTRUN_ROBOT_LIBS_BASE_UTF8_H_
