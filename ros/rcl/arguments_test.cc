/*
 * Table-driven checks of ParseArguments. One table lists argument lists that must parse and the
 * log level they must leave set. The other lists malformed ROS arguments that must fail with
 * InvalidArgument, the common message prefix and a case-specific fragment.
 */
#include "ros/rcl/arguments.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace kestrun::ros {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(Arguments, LogLevel) {
  struct Case {
    std::vector<std::string> args;
    std::optional<LogLevel> want;
  };
  // Covers every level name in mixed case and input with no ROS span. It also covers a span closed
  // by "--" with the trailing arguments left alone, "--log-level" outside a span being ignored,
  // and a second "--ros-args" span whose level replaces the first.
  const Case cases[] = {
      {{"--ros-args", "--log-level", "INFO"}, LogLevel::kInfo},
      {{"--ros-args", "--log-level", "debug"}, LogLevel::kDebug},
      {{"--ros-args", "--log-level", "Warn"}, LogLevel::kWarn},
      {{"--ros-args", "--log-level", "ERROR"}, LogLevel::kError},
      {{"--ros-args", "--log-level", "fatal"}, LogLevel::kFatal},
      {{"--ros-args", "--log-level", "UNSET"}, LogLevel::kUnset},
      {{}, std::nullopt},
      {{"--ros-args"}, std::nullopt},
      {{"--ros-args", "--"}, std::nullopt},
      {{"--log-level", "nonsense"}, std::nullopt},  // not a ROS argument
      {{"--ros-args", "--log-level", "info", "--", "--other"}, LogLevel::kInfo},
      {{"--ros-args", "--log-level", "info", "--ros-args", "--log-level", "error"}, LogLevel::kError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto got = ParseArguments(c.args);
    ASSERT_TRUE(got.ok()) << got.status();
    EXPECT_EQ(got->log_level, c.want);
  }
}

TEST(Arguments, MalformedRosArguments) {
  struct Case {
    std::vector<std::string> args;
    const char* problem;
  };
  // The empty level and "warning" fail because matching is exact against the table after lowering,
  // and a bare level without "--log-level" is reported as an unknown argument.
  const Case cases[] = {
      {{"--ros-args", "--log-level"}, "--log-level needs a level"},
      {{"--ros-args", "--log-level", "verbose"}, "unknown log level \"verbose\""},
      {{"--ros-args", "--log-level", ""}, "unknown log level"},
      {{"--ros-args", "--log-level", "warning"}, "unknown log level"},
      {{"--ros-args", "--remap"}, "unknown ROS argument \"--remap\""},
      {{"--ros-args", "INFO"}, "unknown ROS argument \"INFO\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto got = ParseArguments(c.args);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.status().code(), absl::StatusCode::kInvalidArgument);
    EXPECT_THAT(std::string(got.status().message()), StartsWith("invalid ROS arguments: "));
    EXPECT_THAT(std::string(got.status().message()), HasSubstr(c.problem));
  }
}

}  // namespace
}  // namespace kestrun::ros
