#include "robot_libs/log/log.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace kestrun::log {
namespace {

void WriteStderr(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Placeholder console formatter: "[LEVEL] message file:line".
class SimpleFormatter : public Formatter {
 public:
  std::string Format(const Entry& entry) override {
    std::string out = "[" + std::string(LevelName(entry.level)) + "] " + entry.message;
    auto f = entry.fields.find("CODE_FILE");
    auto l = entry.fields.find("CODE_LINE");
    if (f != entry.fields.end() && l != entry.fields.end()) out += " " + f->second + ":" + l->second;
    out += "\n";
    return out;
  }
};

}  // namespace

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

Logger::Logger()
    : level_(static_cast<int32_t>(Level::kInfo)),
      formatter_(std::make_unique<SimpleFormatter>()),
      writer_(WriteStderr) {}

void Logger::SetFormatter(std::unique_ptr<Formatter> formatter) {
  std::lock_guard<std::mutex> lock(mu_);
  formatter_ = std::move(formatter);
}

void Logger::SetOutput(Writer writer) {
  std::lock_guard<std::mutex> lock(mu_);
  writer_ = std::move(writer);
}

void Logger::AddHook(std::shared_ptr<Hook> hook) {
  std::lock_guard<std::mutex> lock(mu_);
  hooks_.push_back(std::move(hook));
}

void Logger::Log(Level level, std::string message, std::map<std::string, std::string> fields) {
  if (!Enabled(level)) return;
  Entry entry{level, std::move(message), std::move(fields)};
  std::vector<std::shared_ptr<Hook>> hooks;
  {
    std::lock_guard<std::mutex> lock(mu_);
    hooks = hooks_;
  }
  for (const auto& hook : hooks) {
    for (Level l : hook->Levels()) {
      if (l != level) continue;
      absl::Status st = hook->Fire(entry);
      if (!st.ok()) WriteStderr(Format("Failed to fire hook: %v\n", st));
      break;
    }
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    writer_(formatter_->Format(entry));
  }
  if (level == Level::kFatal) std::exit(1);
}

std::unique_ptr<Logger> NewLogger() { return std::make_unique<Logger>(); }

Logger& GetLogger() {
  static Logger* logger = NewLogger().release();
  return *logger;
}

namespace internal {

void LogAt(Level level, const Location& loc, std::string message) {
  Logger& logger = GetLogger();
  if (!logger.Enabled(level)) return;
  logger.Log(level, std::move(message), {{"CODE_FILE", loc.file}, {"CODE_LINE", std::to_string(loc.line)}});
}

void FatalAt(const Location& loc, std::string message) {
  LogAt(Level::kFatal, loc, std::move(message));
  std::exit(1);
}

}  // namespace internal
}  // namespace kestrun::log
