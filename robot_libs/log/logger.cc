/*
 * Each entry is dropped below the threshold. Otherwise it fires the hooks that list its level,
 * using a copy of the hook list, and is then formatted and written under the mutex. A fatal entry
 * ends the process.
 */
#include "robot_libs/log/logger.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "robot_libs/log/format.h"

namespace kestrun::log {
namespace {

// Until a logger is given a formatter of its own: "[level] message".
class PlainFormatter : public Formatter {
 public:
  std::string Format(const Entry& entry) override {
    std::string out = "[";
    out.append(LevelName(entry.level));
    out += "] ";
    out += entry.message;
    out += "\n";
    return out;
  }
};

}  // namespace

// Writes until all bytes are out, retrying after EINTR and giving up on any other error or a
// zero-byte write.
void WriteStderr(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string_view LevelName(Level level) {
  switch (level) {
    case Level::kPanic: return "panic";
    case Level::kFatal: return "fatal";
    case Level::kError: return "error";
    case Level::kWarning: return "warning";
    case Level::kInfo: return "info";
    case Level::kDebug: return "debug";
    case Level::kTrace: return "trace";
  }
  return "unknown";
}

// A new logger shows info and above as "[level] message" lines on standard error.
Logger::Logger()
    : level_(static_cast<int32_t>(Level::kInfo)),
      formatter_(std::make_unique<PlainFormatter>()),
      writer_(WriteStderr) {}

void Logger::SetFormatter(std::unique_ptr<Formatter> formatter) {
  absl::MutexLock lock(&mu_);
  formatter_ = std::move(formatter);
}

void Logger::SetOutput(Writer writer) {
  absl::MutexLock lock(&mu_);
  writer_ = std::move(writer);
}

void Logger::AddHook(std::shared_ptr<Hook> hook) {
  absl::MutexLock lock(&mu_);
  hooks_.push_back(std::move(hook));
}

void Logger::Log(Level level, std::string message, std::map<std::string, std::string> fields) {
  if (!Enabled(level)) return;
  Entry entry{level, std::move(message), std::move(fields)};
  // Copied under the lock, so hooks run without mu_ held and an AddHook from another thread cannot
  // change the list being walked.
  std::vector<std::shared_ptr<Hook>> hooks;
  {
    absl::MutexLock lock(&mu_);
    hooks = hooks_;
  }
  for (const auto& hook : hooks) {
    for (Level l : hook->Levels()) {
      if (l != level) continue;
      absl::Status st = hook->Fire(entry);
      if (!st.ok()) WriteStderr(Format("Failed to fire hook: %v\n", st));
      // Each hook fires at most once per entry, even if its Levels list repeats a level.
      break;
    }
  }
  {
    // Formatting and writing under one lock keeps lines whole and the formatter's state in step
    // with output order.
    absl::MutexLock lock(&mu_);
    writer_(formatter_->Format(entry));
  }
  // The process may have other threads (network libraries) running: leave at
  // once rather than run exit handlers and destructors under their feet.
  if (level == Level::kFatal) std::_Exit(1);
}

std::vector<Level> AllLevels() {
  return {Level::kPanic, Level::kFatal, Level::kError, Level::kWarning, Level::kInfo, Level::kDebug, Level::kTrace};
}

}  // namespace kestrun::log
