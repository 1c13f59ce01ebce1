// The process-wide logger and the node's logging calls.
//
// Infof, Errorf, Fatalf and Infoln attach the caller's source file and line as
// the fields CODE_FILE and CODE_LINE. They capture the location through
// default arguments evaluated at the call site, so callers write plain calls:
//
//   log::Infof("Use config file %s", path);
//   log::Infoln(a, b, c);
//
// On a console the shared logger writes one line per entry to standard error
// (CustomFormatter); inside a systemd service it sends every entry to the
// journal instead (robot_libs/journal).
#ifndef KESTRUN_ROBOT_LIBS_LOG_LOG_H_
#define KESTRUN_ROBOT_LIBS_LOG_LOG_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "robot_libs/log/format.h"
#include "robot_libs/log/logger.h"

namespace kestrun::log {

// The console line format:
//
//   2024-05-01 09:30:00.25 7 [INFO] message /src/conf/config.cc:42
//
// local time when the line is formatted (fraction of the second with trailing
// zeros removed, no point when it is zero), a line counter (first line 1,
// wrapping from 2147483647 to -2147483648), the level name in capitals (WARN
// for warning), the message unchanged and, when the entry carries both
// CODE_FILE and CODE_LINE, "file:line". No other field is printed.
class CustomFormatter : public Formatter {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  CustomFormatter();
  // A formatter reading the time from `now`, whose next line carries
  // `counter` + 1.
  CustomFormatter(Clock now, int32_t counter);

  std::string Format(const Entry& entry) override;

 private:
  Clock now_;
  std::atomic<int32_t> counter_;
};

// True when the process runs as a systemd service: "/proc/self/cgroup" is a
// readable file whose content, without surrounding white space, ends in
// ".service".
bool IsService();

// Builds a logger as the node runs it. Console mode (standard error,
// CustomFormatter) unless the process is a systemd service and the journal
// can be reached; then journal mode (every entry to the journal, nothing on
// standard error). A service that cannot reach the journal says so once on
// standard error and stays in console mode.
std::unique_ptr<Logger> NewLogger();

// The shared logger, created with NewLogger on first use (exactly once, also
// when several threads ask at the same time). It lives until the process ends.
Logger& GetLogger();

// Source location captured at the call site.
struct Location {
  const char* file;
  int line;

  static constexpr Location Current(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return Location{file, line};
  }
};

// A logger together with fields that every entry logged through it carries.
class FieldLogger {
 public:
  FieldLogger(Logger& logger, std::map<std::string, std::string> fields)
      : logger_(logger), fields_(std::move(fields)) {}

  void Log(Level level, std::string message) const { logger_.Log(level, std::move(message), fields_); }
  const std::map<std::string, std::string>& fields() const { return fields_; }

 private:
  Logger& logger_;
  std::map<std::string, std::string> fields_;
};

// `logger` with the fields CODE_FILE (the path under which the calling source
// file was compiled) and CODE_LINE (its line in decimal).
FieldLogger WithLoc(Logger& logger, Location loc = Location::Current());

// A format text together with the location of the call that passed it.
struct FormatAt {
  template <typename S>
  FormatAt(const S& fmt, const char* file = __builtin_FILE(), int line = __builtin_LINE())
      : text(fmt), loc{file, line} {}
  std::string_view text;
  Location loc;
};

namespace internal {

void LogAt(Level level, const Location& loc, std::string message);
[[noreturn]] void FatalAt(const Location& loc, std::string message);

// IsService reading `cgroup_path` instead of "/proc/self/cgroup".
bool IsService(const std::string& cgroup_path);

// NewLogger reading `cgroup_path` and probing the journal at `journal_socket`.
std::unique_ptr<Logger> NewLogger(const std::string& cgroup_path, const std::string& journal_socket);

}  // namespace internal

template <typename... Args>
void Infof(FormatAt fmt, const Args&... args) {
  if (!GetLogger().Enabled(Level::kInfo)) return;
  internal::LogAt(Level::kInfo, fmt.loc, Format(fmt.text, args...));
}

template <typename... Args>
void Errorf(FormatAt fmt, const Args&... args) {
  internal::LogAt(Level::kError, fmt.loc, Format(fmt.text, args...));
}

template <typename... Args>
void Debugf(FormatAt fmt, const Args&... args) {
  if (!GetLogger().Enabled(Level::kDebug)) return;
  internal::LogAt(Level::kDebug, fmt.loc, Format(fmt.text, args...));
}

// Logs at fatal level and ends the process with exit status 1.
template <typename... Args>
[[noreturn]] void Fatalf(FormatAt fmt, const Args&... args) {
  internal::FatalAt(fmt.loc, Format(fmt.text, args...));
}

// Infoln(a, b, ...): info entry whose message is the operands joined by blanks.
template <typename... Args>
struct Infoln {
  Infoln(const Args&... args, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    internal::LogAt(Level::kInfo, Location{file, line}, Join(args...));
  }
};
template <typename... Args>
Infoln(const Args&...) -> Infoln<Args...>;

}  // namespace kestrun::log

#endif  // KESTRUN_ROBOT_LIBS_LOG_LOG_H_
