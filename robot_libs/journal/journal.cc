/*
 * Sends log entries to the systemd journal. JournalHook::Fire turns PRIORITY, MESSAGE and each
 * field into a NAME=value string, converting field names with StringifyKey, and passes them to
 * sd_journal_sendv as an iovec array. Setup first probes the journal socket with Reachable. Only
 * if that succeeds does it add the hook and replace the logger's output with one that discards
 * everything.
 */
#include "robot_libs/journal/journal.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Without this, sd_journal_sendv is a macro that adds a location of its own
// (this file) and CODE_FUNC; an entry carries exactly its own fields.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include "robot_libs/base/utf8.h"

namespace kestrun::journal {

Priority PriorityOf(log::Level level) {
  switch (level) {
    // No level maps to priority 1 or 5.
    case log::Level::kPanic: return 0;
    case log::Level::kFatal: return 2;
    case log::Level::kError: return 3;
    case log::Level::kWarning: return 4;
    case log::Level::kInfo: return 6;
    case log::Level::kDebug: return 7;
    case log::Level::kTrace: return 7;
  }
  // Reached only for a value outside the listed enumerators.
  return 7;
}

std::vector<log::Level> JournalHook::Levels() const { return log::AllLevels(); }

absl::Status JournalHook::Fire(const log::Entry& entry) {
  std::vector<std::string> items;
  // Two extra slots for PRIORITY and MESSAGE.
  items.reserve(entry.fields.size() + 2);
  items.push_back("PRIORITY=" + std::to_string(PriorityOf(entry.level)));
  items.push_back("MESSAGE=" + entry.message);
  for (const auto& [key, value] : StringifyEntries(entry.fields)) items.push_back(key + "=" + value);
  std::vector<iovec> iov(items.size());
  // The iovecs point into the strings in items, which must stay alive until sd_journal_sendv
  // returns.
  for (size_t i = 0; i < items.size(); ++i) iov[i] = iovec{items[i].data(), items[i].size()};
  const int r = sd_journal_sendv(iov.data(), static_cast<int>(iov.size()));
  // sd_journal_sendv returns a negated errno, so it is negated back for strerror.
  if (r < 0) return absl::UnavailableError(std::string("journal send: ") + std::strerror(-r));
  return absl::OkStatus();
}

absl::Status Setup(log::Logger& logger) { return internal::Setup(logger, kSocketPath); }

char StringifyOp(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_') return static_cast<char>(c);
  // Lower-case letters are shifted by their offset from 'a', so 'q' becomes 'Q'.
  if (c >= U'a' && c <= U'z') return static_cast<char>(c - U'a' + U'A');
  return '_';
}

std::string StringifyKey(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  while (!name.empty()) {
    // One '_' per character beyond ASCII, and per byte that is no UTF-8.
    const base::Utf8Char c = base::DecodeUtf8(name, 0);
    out.push_back(StringifyOp(c.code_point));
    name.remove_prefix(c.length);
  }
  // Only one leading underscore is dropped. For example, "__x" first becomes "__X" and then "_X".
  if (!out.empty() && out[0] == '_') out.erase(0, 1);
  return out;
}

std::map<std::string, std::string> StringifyEntries(const std::map<std::string, std::string>& fields) {
  std::map<std::string, std::string> out;
  // When two names convert alike, the later key in the map's sorted order wins, because operator[]
  // overwrites. For example, "a-b" sorts before "a.b", so the value of "a.b" is kept.
  for (const auto& [key, value] : fields) out[StringifyKey(key)] = value;
  return out;
}

namespace internal {

bool Reachable(const std::string& socket_path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // A path that leaves no room for the terminating NUL in sun_path is rejected before any socket
  // is opened.
  if (socket_path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, socket_path.data(), socket_path.size());
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int r;
  // Retries when a signal interrupts connect. Connecting a datagram socket only checks that a
  // datagram socket is bound at the path; no data is sent.
  do {
    r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (r != 0 && errno == EINTR);
  ::close(fd);
  return r == 0;
}

absl::Status Setup(log::Logger& logger, const std::string& socket_path) {
  if (!Reachable(socket_path)) return absl::UnavailableError("journal not reachable at " + socket_path);
  logger.AddHook(std::make_shared<JournalHook>());
  // Discarding the output means entries go only to the journal, not also to the logger's previous
  // destination.
  logger.SetOutput([](std::string_view) {});
  // Logged after the hook is added, so this becomes the first journal entry and tests expect it
  // first.
  logger.Log(log::Level::kInfo, "Journal logging enabled");
  return absl::OkStatus();
}

}  // namespace internal
}  // namespace kestrun::journal
