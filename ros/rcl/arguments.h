// ROS command-line arguments: "--ros-args" ... ["--"].
#ifndef KESTRUN_ROS_RCL_ARGUMENTS_H_
#define KESTRUN_ROS_RCL_ARGUMENTS_H_

#include <optional>
#include <string>
#include <vector>

#include "absl/status/statusor.h"

namespace kestrun::ros {

enum class LogLevel { kUnset, kDebug, kInfo, kWarn, kError, kFatal };

struct Arguments {
  std::optional<LogLevel> log_level;  // "--log-level LEVEL"
};

// Parses `args` (without the program name). Arguments between "--ros-args"
// and "--" (or the end) are ROS arguments; the only one known is
// "--log-level" with a level name in any letter case (debug, info, warn,
// error, fatal, unset). Anything else there is an error
// ("invalid ROS arguments: ..."); arguments outside are not looked at.
absl::StatusOr<Arguments> ParseArguments(const std::vector<std::string>& args);

}  // namespace kestrun::ros

#endif  // KESTRUN_ROS_RCL_ARGUMENTS_H_
