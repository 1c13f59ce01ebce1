/*
 * Builds and runs the process logger. CustomFormatter renders console lines. IsService inspects
 * the cgroup file, and NewLogger uses it to choose between journal setup and the console
 * formatter. GetLogger keeps one instance that is never freed. The logging calls attach CODE_FILE
 * and CODE_LINE through WithLoc after checking that the level is enabled.
 */
#include "robot_libs/log/log.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "robot_libs/base/file.h"
#include "robot_libs/journal/journal.h"

namespace kestrun::log {
namespace {

constexpr char kCgroupPath[] = "/proc/self/cgroup";

// A value outside the listed levels falls through to "UNKNOWN".
std::string_view UpperLevelName(Level level) {
  switch (level) {
    case Level::kPanic: return "PANIC";
    case Level::kFatal: return "FATAL";
    case Level::kError: return "ERROR";
    case Level::kWarning: return "WARN";
    case Level::kInfo: return "INFO";
    case Level::kDebug: return "DEBUG";
    case Level::kTrace: return "TRACE";
  }
  return "UNKNOWN";
}

// "YYYY-MM-DD hh:mm:ss" in local time, then the fraction of the second with
// up to nine digits and without trailing zeros.
void AppendLocalTime(std::string& out, std::chrono::system_clock::time_point tp) {
  using std::chrono::duration_cast;
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  // Flooring to whole seconds keeps nanos within 0 to 999999999, even for times before the epoch.
  const auto secs = std::chrono::floor<seconds>(tp);
  const long nanos = static_cast<long>(duration_cast<nanoseconds>(tp - secs).count());
  const std::time_t t = static_cast<std::time_t>(secs.time_since_epoch().count());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                        tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  out.append(buf, static_cast<size_t>(n));
  if (nanos == 0) return;
  // The fraction is zero-padded to nine digits before trailing zeros are cut, so 250000000 gives
  // ".25".
  n = std::snprintf(buf, sizeof buf, ".%09ld", nanos);
  while (buf[n - 1] == '0') --n;
  out.append(buf, static_cast<size_t>(n));
}

// Input made only of white space yields an empty view.
std::string_view TrimSpace(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const size_t first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

// The counter starts at 0, so the first formatted line shows 1.
CustomFormatter::CustomFormatter() : CustomFormatter(&std::chrono::system_clock::now, 0) {}

CustomFormatter::CustomFormatter(Clock now, int32_t counter) : now_(std::move(now)), counter_(counter) {}

std::string CustomFormatter::Format(const Entry& entry) {
  // The location is printed only when both fields are present; either one alone is ignored.
  const auto file = entry.fields.find("CODE_FILE");
  const auto line = entry.fields.find("CODE_LINE");
  std::string out;
  out.reserve(entry.message.size() + 96);
  AppendLocalTime(out, now_());
  out += ' ';
  // Atomic arithmetic wraps around; the new value is the old one plus one,
  // taken modulo 2^32 as well (after 2147483647 comes -2147483648).
  const uint32_t previous = static_cast<uint32_t>(counter_.fetch_add(1));
  // The sum is done in uint32_t, where wrapping is defined. For example, a previous value of 0
  // prints 1.
  out += std::to_string(static_cast<int32_t>(previous + 1u));
  out += " [";
  out += UpperLevelName(entry.level);
  out += "] ";
  out += entry.message;
  if (file != entry.fields.end() && line != entry.fields.end()) {
    out += ' ';
    out += file->second;
    out += ':';
    out += line->second;
  }
  out += '\n';
  return out;
}

bool IsService() { return internal::IsService(kCgroupPath); }

std::unique_ptr<Logger> NewLogger() { return internal::NewLogger(kCgroupPath, journal::kSocketPath); }

Logger& GetLogger() {
  // Never destroyed: entries may be logged until the very end of the process.
  static Logger* const logger = NewLogger().release();
  return *logger;
}

FieldLogger WithLoc(Logger& logger, Location loc) {
  // Without a file name the process is aborted after a message on standard error.
  if (loc.file == nullptr) {
    WriteStderr("Can't get caller info\n");
    std::abort();
  }
  return FieldLogger(logger, {{"CODE_FILE", loc.file}, {"CODE_LINE", std::to_string(loc.line)}});
}

namespace internal {

void LogAt(Level level, const Location& loc, std::string message) {
  Logger& logger = GetLogger();
  // The level is checked again here, because Errorf and Infoln reach LogAt without checking it
  // first.
  if (!logger.Enabled(level)) return;
  WithLoc(logger, loc).Log(level, std::move(message));
}

void FatalAt(const Location& loc, std::string message) {
  // There is no Enabled check, so the entry is always handed to the logger.
  WithLoc(GetLogger(), loc).Log(Level::kFatal, std::move(message));
  // Only reached when the threshold is below fatal.
  std::_Exit(1);
}

bool IsService(const std::string& cgroup_path) {
  struct stat st;
  // A missing path or a directory returns false before any read is attempted.
  if (::stat(cgroup_path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  const absl::StatusOr<std::string> content = base::ReadWholeFile(cgroup_path);
  if (!content.ok()) return false;
  const std::string_view trimmed = TrimSpace(*content);
  constexpr std::string_view kSuffix = ".service";
  // For example, content "a.service\n" trims to "a.service", which ends in ".service".
  return trimmed.size() >= kSuffix.size() && trimmed.substr(trimmed.size() - kSuffix.size()) == kSuffix;
}

std::unique_ptr<Logger> NewLogger(const std::string& cgroup_path, const std::string& journal_socket) {
  auto logger = std::make_unique<Logger>();
  if (IsService(cgroup_path)) {
    // When journal setup succeeds, the logger is returned as Setup left it, without a
    // CustomFormatter.
    if (journal::internal::Setup(*logger, journal_socket).ok()) return logger;
    WriteStderr("Journal not available but user requests we log to it. Ignoring\n");
  }
  logger->SetFormatter(std::make_unique<CustomFormatter>());
  return logger;
}

}  // namespace internal
}  // namespace kestrun::log
