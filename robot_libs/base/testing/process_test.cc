/*
 * Runs real programs from /bin and /usr/bin. It checks exit codes, signals, the two outputs, a
 * changed child environment, background output files and line splitting.
 */
#include "robot_libs/base/testing/process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include "robot_libs/base/testing/wait_until.h"

extern char** environ;

namespace kestrun::base::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;

// Only a stalled machine takes this long; no test waits for it to pass.
constexpr absl::Duration kPatience = absl::Seconds(60);

TEST(RunProcess, KeepsTheTwoOutputsApartAndTellsHowTheProcessEnded) {
  const ProcessResult exited = RunProcess({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"});
  EXPECT_TRUE(exited.exited);
  EXPECT_EQ(exited.exit_code, 3);
  EXPECT_EQ(exited.out, "out\n");
  EXPECT_EQ(exited.err, "err\n");

  // The shell sends SIGTERM to itself, so the result shows a signal instead of an exit.
  const ProcessResult killed = RunProcess({"/bin/sh", "-c", "kill -TERM $$"});
  EXPECT_FALSE(killed.exited);
  EXPECT_EQ(killed.signal, SIGTERM);

  // A failing step in the child, and a program that cannot run, end it with 127.
  EXPECT_EQ(RunProcess({"/bin/true"}, [] { return 1; }).exit_code, 127);
  // execv fails, and the child ends through _exit(127).
  EXPECT_EQ(RunProcess({"/nonexistent/program"}).exit_code, 127);
}

TEST(ChildEnvironment, SetsAndRemovesVariablesForTheChildOnly) {
  // Both are set before env is built, so the constructor sees them in environ.
  ASSERT_EQ(::setenv("KESTRUN_TEST_KEEP", "kept", 1), 0);
  ASSERT_EQ(::setenv("KESTRUN_TEST_DROP", "dropped", 1), 0);
  ChildEnvironment env(
      {{"KESTRUN_TEST_DROP", std::nullopt}, {"KESTRUN_TEST_SET", "new"}, {"KESTRUN_TEST_KEEP", "changed"}});
  char** envp = env.envp();
  // The hook replaces environ in the child only, and execv passes environ to the program.
  const ProcessResult r = RunProcess({"/usr/bin/env"}, [envp] {
    environ = envp;
    return 0;
  });
  const std::vector<std::string> lines = SplitLines(r.out);
  EXPECT_THAT(lines, Contains("KESTRUN_TEST_SET=new"));
  EXPECT_THAT(lines, Contains("KESTRUN_TEST_KEEP=changed"));
  EXPECT_THAT(lines, Not(Contains("KESTRUN_TEST_KEEP=kept")));
  EXPECT_THAT(lines, Not(Contains("KESTRUN_TEST_DROP=dropped")));
  // The parent's environment is unchanged, since only the child's environ pointer was replaced.
  EXPECT_STREQ(::getenv("KESTRUN_TEST_KEEP"), "kept");
  ::unsetenv("KESTRUN_TEST_KEEP");
  ::unsetenv("KESTRUN_TEST_DROP");
}

TEST(BackgroundProcess, OutputCanBeReadWhileItRunsAndStopEndsItWithTheSignal) {
  // exec makes sleep take the shell's pid, so SIGTERM ends sleep itself and the result reports
  // that signal.
  BackgroundProcess process({"/bin/sh", "-c", "echo warned >&2; echo started; exec sleep 1000"});
  // Waits until the output file shows the line written before the sleep.
  ASSERT_TRUE(WaitUntil([&] { return process.out() == "started\n"; }, kPatience));
  EXPECT_TRUE(process.Running());
  const ProcessResult r = process.Stop(SIGTERM);
  EXPECT_FALSE(process.Running());
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.signal, SIGTERM);
  EXPECT_EQ(r.pid, process.pid());
  EXPECT_EQ(r.out, "started\n");
  EXPECT_EQ(r.err, "warned\n");
}

TEST(BackgroundProcess, StopAfterTheEndSendsNothingAndReportsTheExit) {
  BackgroundProcess process({"/bin/sh", "-c", "echo done; exit 4"});
  // Running reaps the exited child, so the later Stop sends nothing and reports the kept status.
  ASSERT_TRUE(WaitUntil([&] { return !process.Running(); }, kPatience));
  const ProcessResult r = process.Stop(SIGKILL);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.out, "done\n");
}

TEST(SplitLines, SplitsAtLineBreaksOnly) {
  struct Case {
    const char* text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\nb\n", {"a\r", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // SCOPED_TRACE names the input of any failing case.
    EXPECT_THAT(SplitLines(c.text), ElementsAreArray(c.want));
  }
}

}  // namespace
}  // namespace kestrun::base::testing
