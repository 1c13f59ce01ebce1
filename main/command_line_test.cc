/*
 * Checks Usage against a literal copy of its text, then runs ParseCommandLine over a table of
 * argument lists. Each row is compared by outcome, and then by the path and an empty message, by
 * the usage text, or by the error line followed by the usage text.
 */
#include "main/command_line.h"

#include <gtest/gtest.h>

namespace kestrun::node {
namespace {

// Any program path works here, because it appears only in the first line of the usage text.
constexpr char kProg[] = "/opt/ros/humble/lib/kestrun/kestrun";

// The text is spelled out in full, so a change to Usage's wording fails this test instead of being
// compared with itself.
std::string UsageText() {
  return std::string("Usage of ") + kProg +
         ":\n  -c string\n    \tconfig file path (default \"./conf/config.yaml\")\n";
}

TEST(Usage, HasTheExactShape) { EXPECT_EQ(Usage(kProg), UsageText()); }

struct ParseCase {
  std::vector<std::string> args;
  CommandLine::Outcome outcome;
  std::string path;       // for kRun
  std::string first_line; // for kError
};

TEST(ParseCommandLine, FollowsTheUsualOptionRules) {
  using O = CommandLine::Outcome;
  // Each row gives the arguments, the outcome, the path for kRun and the error line for kError;
  // fields a row does not use stay empty.
  const ParseCase cases[] = {
      {{}, O::kRun, "./conf/config.yaml", ""},
      {{"-c", "a.yaml"}, O::kRun, "a.yaml", ""},
      {{"-c=a.yaml"}, O::kRun, "a.yaml", ""},
      {{"--c", "a.yaml"}, O::kRun, "a.yaml", ""},
      {{"--c=a.yaml"}, O::kRun, "a.yaml", ""},
      {{"-c="}, O::kRun, "", ""},
      {{"-c", "-x"}, O::kRun, "-x", ""},  // the value is taken as is
      {{"-c", "a", "-c", "b"}, O::kRun, "b", ""},
      {{"-c=x=y"}, O::kRun, "x=y", ""},
      {{"positional", "-zzz"}, O::kRun, "./conf/config.yaml", ""},
      {{"-", "-zzz"}, O::kRun, "./conf/config.yaml", ""},
      {{"--", "-zzz"}, O::kRun, "./conf/config.yaml", ""},
      {{"-c", "a", "--", "-zzz"}, O::kRun, "a", ""},
      {{"-h"}, O::kHelp, "", ""},
      {{"-help"}, O::kHelp, "", ""},
      {{"--h"}, O::kHelp, "", ""},
      {{"--help"}, O::kHelp, "", ""},
      {{"-c", "a", "-help"}, O::kHelp, "", ""},
      {{"--ros-args", "-r", "__node:=x"}, O::kError, "", "flag provided but not defined: -ros-args"},
      {{"-x"}, O::kError, "", "flag provided but not defined: -x"},
      {{"-help=1"}, O::kHelp, "", ""},
      {{"-C", "a"}, O::kError, "", "flag provided but not defined: -C"},
      {{"-c"}, O::kError, "", "flag needs an argument: -c"},
      {{"--c"}, O::kError, "", "flag needs an argument: -c"},
      {{"---c"}, O::kError, "", "bad flag syntax: ---c"},
      {{"-=c"}, O::kError, "", "bad flag syntax: -=c"},
      {{"--=x"}, O::kError, "", "bad flag syntax: --=x"},
  };
  for (const ParseCase& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    // Labels any failure with the row's arguments joined by spaces.
    SCOPED_TRACE(joined);
    const CommandLine got = ParseCommandLine(kProg, c.args);
    EXPECT_EQ(got.outcome, c.outcome);
    // kHelp rows do not check config_path, and only kRun rows check that the message is empty.
    switch (c.outcome) {
      case O::kRun:
        EXPECT_EQ(got.config_path, c.path);
        EXPECT_EQ(got.message, "");
        break;
      case O::kHelp:
        EXPECT_EQ(got.message, UsageText());
        break;
      case O::kError:
        EXPECT_EQ(got.message, c.first_line + "\n" + UsageText());
        break;
    }
  }
}

}  // namespace
}  // namespace kestrun::node
