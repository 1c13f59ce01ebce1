// printf-style formatting over typed arguments, as the logging calls use it.
//
// Verbs: %v, %s, %d and %q take the next argument (%q writes it in double
// quotes with Go-style escaping); %% writes a percent sign. Every argument is
// written in its plain text form (PlainText below), whatever the verb, so a
// wrong verb can never read memory it should not. Missing arguments print
// "%!v(MISSING)"; surplus ones are appended as "%!(EXTRA <value>)".
#ifndef KESTRUN_ROBOT_LIBS_LOG_FORMAT_H_
#define KESTRUN_ROBOT_LIBS_LOG_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "absl/status/status.h"

namespace kestrun::log {

// Plain text forms: texts as they are, booleans "true"/"false", numbers in
// decimal, an error its message (empty status: "<nil>").
inline void AppendPlain(std::string& out, std::string_view v) { out.append(v); }
inline void AppendPlain(std::string& out, const std::string& v) { out.append(v); }
inline void AppendPlain(std::string& out, const char* v) { out.append(v ? v : "<nil>"); }
inline void AppendPlain(std::string& out, bool v) { out.append(v ? "true" : "false"); }
inline void AppendPlain(std::string& out, char v) { out.append(std::to_string(static_cast<int>(v))); }
void AppendPlain(std::string& out, double v);
inline void AppendPlain(std::string& out, float v) { AppendPlain(out, static_cast<double>(v)); }
inline void AppendPlain(std::string& out, const absl::Status& v) {
  if (v.ok()) {
    out.append("<nil>");
  } else {
    out.append(v.message().data(), v.message().size());
  }
}
template <typename T, typename = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                                  !std::is_same_v<T, char>>>
void AppendPlain(std::string& out, T v) {
  out.append(std::to_string(v));
}

// Appends `v` in double quotes, escaping quote, backslash and control bytes.
void AppendQuotedText(std::string& out, std::string_view v);

namespace internal {

struct ArgRef {
  const void* ptr;
  void (*append)(std::string&, const void*);
  std::string text() const {
    std::string s;
    append(s, ptr);
    return s;
  }
};

template <typename T>
ArgRef MakeArg(const T& v) {
  return ArgRef{&v, [](std::string& out, const void* p) { AppendPlain(out, *static_cast<const T*>(p)); }};
}

std::string FormatArgs(std::string_view fmt, const ArgRef* args, size_t count);

}  // namespace internal

template <typename... Args>
std::string Format(std::string_view fmt, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return internal::FormatArgs(fmt, nullptr, 0);
  } else {
    const internal::ArgRef refs[] = {internal::MakeArg(args)...};
    return internal::FormatArgs(fmt, refs, sizeof...(Args));
  }
}

// The operands' plain text forms joined by single blanks.
template <typename... Args>
std::string Join(const Args&... args) {
  std::string out;
  bool first = true;
  ((out.append(first ? "" : " "), first = false, AppendPlain(out, args)), ...);
  return out;
}

}  // namespace kestrun::log

#endif  // KESTRUN_ROBOT_LIBS_LOG_FORMAT_H_
