// The levelled logging facility: threshold, entries with named fields, a
// pluggable formatter, hooks per level and a replaceable output.
//
// The node's own calls (Infof, Errorf, ...) and the shared logger live in
// log.h; the journal output in robot_libs/journal builds on this header only.
#ifndef KESTRUN_ROBOT_LIBS_LOG_LOGGER_H_
#define KESTRUN_ROBOT_LIBS_LOG_LOGGER_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/status/status.h"
#include "absl/synchronization/mutex.h"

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

// Every level, most severe first.
std::vector<Level> AllLevels();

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

// Writes all of `bytes` to standard error, unbuffered.
void WriteStderr(std::string_view bytes);

// A levelled logger: threshold, hooks, formatter and output.
//
// An entry that passes the threshold goes to every hook of its level outside
// the lock (a failing hook makes the logger write "Failed to fire hook: %v\n"
// to standard error), then is formatted and written under the lock, so lines
// never interleave and a formatter's state changes in output order.
class Logger {
 public:
  Logger();  // output standard error, threshold info, no hooks, plain formatter

  void SetLevel(Level level) { level_.store(static_cast<int32_t>(level)); }
  Level GetLevel() const { return static_cast<Level>(level_.load()); }
  bool Enabled(Level level) const { return static_cast<int32_t>(level) <= level_.load(); }

  void SetFormatter(std::unique_ptr<Formatter> formatter);
  void SetOutput(Writer writer);
  void AddHook(std::shared_ptr<Hook> hook);

  // Logs an entry with the given fields. A fatal entry ends the process with
  // exit status 1 once it has gone through the hooks and the output; nothing
  // else runs (no exit handlers, no static destructors).
  void Log(Level level, std::string message, std::map<std::string, std::string> fields = {});

 private:
  std::atomic<int32_t> level_;
  absl::Mutex mu_;
  std::unique_ptr<Formatter> formatter_ ABSL_GUARDED_BY(mu_);
  Writer writer_ ABSL_GUARDED_BY(mu_);
  std::vector<std::shared_ptr<Hook>> hooks_ ABSL_GUARDED_BY(mu_);
};

}  // namespace kestrun::log

#endif  // KESTRUN_ROBOT_LIBS_LOG_LOGGER_H_
