// Collects the entries of the shared logger while an object of it lives.
#ifndef KESTRUN_GRPC_CLIENT_TESTING_LOG_CAPTURE_H_
#define KESTRUN_GRPC_CLIENT_TESTING_LOG_CAPTURE_H_

#include <string>
#include <vector>

#include "robot_libs/log/log.h"

namespace kestrun::grpc_client::testing {

struct CapturedEntry {
  log::Level level;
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
  std::vector<std::string> messages(log::Level level) const;
};

}  // namespace kestrun::grpc_client::testing

#endif  // KESTRUN_GRPC_CLIENT_TESTING_LOG_CAPTURE_H_
