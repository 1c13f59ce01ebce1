/*
 * Walks the argument list once, turning a flag on at each "--ros-args" and off at "--". Only
 * inside that span does it accept "--log-level LEVEL", matching the level without regard to case
 * against a fixed name table. Any other token there ends the parse with an InvalidArgument status.
 */
#include "ros/rcl/arguments.h"

#include <cctype>

#include "absl/status/status.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"

namespace kestrun::ros {
namespace {

struct LevelName {
  const char* name;
  LogLevel level;
};
// The names are lower case only, because the parser lowers the given value before comparing, so
// "WARN" matches "warn".
constexpr LevelName kLevels[] = {
    {"unset", LogLevel::kUnset}, {"debug", LogLevel::kDebug}, {"info", LogLevel::kInfo},
    {"warn", LogLevel::kWarn},   {"error", LogLevel::kError}, {"fatal", LogLevel::kFatal},
};

absl::Status Invalid(const std::string& what) {
  return absl::InvalidArgumentError(absl::StrCat("invalid ROS arguments: ", what));
}

}  // namespace

absl::StatusOr<Arguments> ParseArguments(const std::vector<std::string>& args) {
  Arguments out;
  bool in_ros_args = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--ros-args") {
      in_ros_args = true;
      continue;
    }
    if (!in_ros_args) continue;
    if (arg == "--") {
      in_ros_args = false;
      continue;
    }
    if (arg != "--log-level") return Invalid(absl::StrCat("unknown ROS argument \"", arg, "\""));
    if (i + 1 >= args.size()) return Invalid("--log-level needs a level");
    // The pre-increment consumes the level so the loop does not read it again as an argument, and
    // a later --log-level overwrites an earlier one.
    const std::string value = absl::AsciiStrToLower(args[++i]);
    bool known = false;
    for (const LevelName& l : kLevels) {
      if (value == l.name) {
        out.log_level = l.level;
        known = true;
      }
    }
    if (!known) return Invalid(absl::StrCat("unknown log level \"", args[i], "\""));
  }
  return out;
}

}  // namespace kestrun::ros
