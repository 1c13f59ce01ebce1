// Journal output of the logger: every entry goes to the systemd journal, with
// the priority given by its level and every field as a journal field.
#ifndef KESTRUN_ROBOT_LIBS_JOURNAL_JOURNAL_H_
#define KESTRUN_ROBOT_LIBS_JOURNAL_JOURNAL_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "absl/status/status.h"
#include "robot_libs/log/logger.h"

namespace kestrun::journal {

// The journal's socket for native messages.
inline constexpr char kSocketPath[] = "/run/systemd/journal/socket";

// A journal priority (syslog scale 0 to 7).
using Priority = int;

// The priority of a level: panic 0, fatal 2, error 3, warning 4, info 6,
// debug 7. Trace, which the node never lets through, is sent as debug (7).
Priority PriorityOf(log::Level level);

// Forwards entries to the journal. Stateless; may fire from any thread.
class JournalHook : public log::Hook {
 public:
  // All seven levels.
  std::vector<log::Level> Levels() const override;
  // Sends PRIORITY, MESSAGE and one field per converted field name; returns
  // the journal client's error.
  absl::Status Fire(const log::Entry& entry) override;
};

// Switches `logger` to journal output when the journal can be reached: a
// JournalHook for all levels, an output that discards everything, and the
// entry "Journal logging enabled" at info level without location fields.
// Returns an error and leaves the logger as it was when the journal cannot be
// reached.
absl::Status Setup(log::Logger& logger);

// Journal field names: one character of a field name. A to Z, 0 to 9 and the
// underscore stay, a to z become capitals, anything else (punctuation, blank,
// any non-ASCII character) becomes an underscore.
char StringifyOp(char32_t c);

// StringifyOp over the characters of `name` (UTF-8; each byte that does not
// belong to a valid sequence counts as one character), less one leading
// underscore.
std::string StringifyKey(std::string_view name);

// The fields under their converted names. Names that convert alike keep one
// of their values.
std::map<std::string, std::string> StringifyEntries(const std::map<std::string, std::string>& fields);

namespace internal {

// Whether a datagram socket can be connected to `socket_path`.
bool Reachable(const std::string& socket_path);

// Setup probing `socket_path` for reachability.
absl::Status Setup(log::Logger& logger, const std::string& socket_path);

}  // namespace internal
}  // namespace kestrun::journal

#endif  // KESTRUN_ROBOT_LIBS_JOURNAL_JOURNAL_H_
