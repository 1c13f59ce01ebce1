// The process-wide logger and the node's logging calls.
//
// Infof, Errorf, Fatalf and Infoln attach the caller's source file and line as
// the fields CODE_FILE and CODE_LINE. They capture the location through
// default arguments evaluated at the call site, so callers write plain calls:
//
//   log::Infof("Use config file %s", path);
//   log::Infoln(a, b, c);
#ifndef KESTRUN_ROBOT_LIBS_LOG_LOG_H_
#define KESTRUN_ROBOT_LIBS_LOG_LOG_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "absl/status/status.h"
#include "robot_libs/log/format.h"

namespace kestrun::log {

enum class Level : int32_t {
  kPanic = 0,
  kFatal = 1,
  kError = 2,
  kWarning = 3,
  kInfo = 4,
  kDebug = 5,
  kTrace = 6,
};

// Lower-case name ("panic" ... "trace"); "unknown" outside the seven.
std::string_view LevelName(Level level);

// One log entry: level, message and named fields (values in plain text form).
struct Entry {
  Level level = Level::kInfo;
  std::string message;
  std::map<std::string, std::string> fields;
};

// Turns an entry into the bytes written to the output; never fails.
class Formatter {
 public:
  virtual ~Formatter() = default;
  virtual std::string Format(const Entry& entry) = 0;
};

// Receives every entry of its levels before it is formatted.
class Hook {
 public:
  virtual ~Hook() = default;
  virtual std::vector<Level> Levels() const = 0;
  virtual absl::Status Fire(const Entry& entry) = 0;
};

// Where formatted lines go.
using Writer = std::function<void(std::string_view bytes)>;

// A levelled logger: threshold, hooks, formatter and output.
//
// An entry that passes the threshold goes to every hook of its level outside
// the lock (a failing hook makes the logger write "Failed to fire hook: %v\n"
// to standard error), then is formatted and written under the lock, so lines
// never interleave.
class Logger {
 public:
  Logger();  // output standard error, threshold info, no hooks, console formatter

  void SetLevel(Level level) { level_.store(static_cast<int32_t>(level)); }
  Level GetLevel() const { return static_cast<Level>(level_.load()); }
  bool Enabled(Level level) const { return static_cast<int32_t>(level) <= level_.load(); }

  void SetFormatter(std::unique_ptr<Formatter> formatter);
  void SetOutput(Writer writer);
  void AddHook(std::shared_ptr<Hook> hook);

  // Logs an entry with the given fields. Fatal entries end the process with
  // exit status 1 after they have been written.
  void Log(Level level, std::string message, std::map<std::string, std::string> fields = {});

 private:
  std::atomic<int32_t> level_;
  std::mutex mu_;
  std::unique_ptr<Formatter> formatter_;
  Writer writer_;
  std::vector<std::shared_ptr<Hook>> hooks_;
};

// The shared logger, created on first use (exactly once, thread-safe).
Logger& GetLogger();

// Builds a logger as the node runs it: journal mode when the process is a
// systemd service and the journal is reachable, console mode otherwise.
std::unique_ptr<Logger> NewLogger();

// Source location captured at the call site.
struct Location {
  const char* file;
  int line;
};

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
