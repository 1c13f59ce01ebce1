// Collects the entries of the shared logger while an object of it lives.
#ifndef KESTRUN_ROBOT_LIBS_LOG_LOG_CAPTURE_H_
#define KESTRUN_ROBOT_LIBS_LOG_LOG_CAPTURE_H_

#include <string>
#include <vector>

#include "robot_libs/log/log.h"

namespace kestrun::log::testing {

struct CapturedEntry {
  Level level;
  std::string message;
};

// At most one capture is active at a time.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<CapturedEntry> entries() const;
  // The messages of the entries of `level`, in order.
  std::vector<std::string> messages(Level level) const;
  // True when an entry of `level` whose message contains `text` was captured.
  bool Contains(Level level, const std::string& text) const;
};

}  // namespace kestrun::log::testing

#endif  // KESTRUN_ROBOT_LIBS_LOG_LOG_CAPTURE_H_
