/*
 * Unit tests for the log library. They cover CustomFormatter's line layout, clock, time zone and
 * counter, and Logger's threshold, hook and output order. They also cover the fatal exit, the
 * location fields, the shared logger and the cgroup check that picks service mode. The last test
 * runs a probe program end to end and matches its standard error against the lines its standard
 * output predicts. Formatters get a fixed clock lambda so lines can be compared exactly, and
 * ZoneScope pins TZ wherever local time shows.
 */
#include "robot_libs/log/log.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <set>
#include <thread>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "robot_libs/base/testing/process.h"
#include "robot_libs/base/testing/temp_files.h"

namespace kestrun::log {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using std::chrono::system_clock;

// 2024-05-01 09:30:00 UTC.
constexpr int64_t kMay1 = 1714555800;

// Adds the nanoseconds before converting; duration_cast truncates toward zero to system_clock's
// tick, so At(kMay1, 500000000) is half a second after kMay1.
system_clock::time_point At(int64_t seconds, int64_t nanos = 0) {
  return system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(
      std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanos)));
}

// Sets the local time zone for one test.
class ZoneScope {
 public:
  // Keeps any earlier TZ so the destructor can put it back; tzset() makes the C library reread TZ,
  // and without it local time could stay in the old zone.
  explicit ZoneScope(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneScope() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

const std::map<std::string, std::string> kLoc = {{"CODE_FILE", "/src/conf/config.cc"}, {"CODE_LINE", "42"}};

struct LineCase {
  Level level;
  int64_t nanos;
  std::string message;
  std::map<std::string, std::string> fields;
  std::string want;
};

// One formatter serves all cases, so the counter after each time runs 1 to 14 in case order. The
// fraction of a second loses its trailing zeros: 500000000 ns gives ".5", 120000000 gives ".12"
// and 0 gives none. Level values outside the known ones print as UNKNOWN.
TEST(CustomFormatter, FormatsLinesInOrder) {
  ZoneScope zone("UTC0");
  const std::vector<LineCase> cases = {
      {Level::kInfo, 0, "Use config file x", kLoc, "2024-05-01 09:30:00 1 [INFO] Use config file x /src/conf/config.cc:42\n"},
      {Level::kWarning, 500000000, "w", kLoc, "2024-05-01 09:30:00.5 2 [WARN] w /src/conf/config.cc:42\n"},
      {Level::kError, 120000000, "e", kLoc, "2024-05-01 09:30:00.12 3 [ERROR] e /src/conf/config.cc:42\n"},
      {Level::kPanic, 1, "p", {}, "2024-05-01 09:30:00.000000001 4 [PANIC] p\n"},
      {Level::kFatal, 123456789, "f", {}, "2024-05-01 09:30:00.123456789 5 [FATAL] f\n"},
      {Level::kDebug, 999999000, "d", {}, "2024-05-01 09:30:00.999999 6 [DEBUG] d\n"},
      {Level::kTrace, 0, "t", {}, "2024-05-01 09:30:00 7 [TRACE] t\n"},
      {static_cast<Level>(7), 0, "u", {}, "2024-05-01 09:30:00 8 [UNKNOWN] u\n"},
      {static_cast<Level>(-1), 0, "u", {}, "2024-05-01 09:30:00 9 [UNKNOWN] u\n"},
      // Location only with both fields; other fields never show.
      {Level::kInfo, 0, "m", {{"CODE_FILE", "a.cc"}}, "2024-05-01 09:30:00 10 [INFO] m\n"},
      {Level::kInfo, 0, "m", {{"CODE_LINE", "3"}}, "2024-05-01 09:30:00 11 [INFO] m\n"},
      {Level::kInfo, 0, "m", {{"user", "u"}, {"CODE_FILE", "a.cc"}, {"CODE_LINE", "3"}},
       "2024-05-01 09:30:00 12 [INFO] m a.cc:3\n"},
      // The message is written unchanged.
      {Level::kInfo, 0, "two\nlines %d", {}, "2024-05-01 09:30:00 13 [INFO] two\nlines %d\n"},
      {Level::kInfo, 0, "", {}, "2024-05-01 09:30:00 14 [INFO] \n"},
  };
  system_clock::time_point now;
  // The clock lambda reads `now` by reference, so setting it before each Format gives that case's
  // time; start value 0 makes the first line carry 1.
  CustomFormatter formatter([&now] { return now; }, 0);
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.want);
    now = At(kMay1, c.nanos);
    EXPECT_EQ(formatter.Format(Entry{c.level, c.message, c.fields}), c.want);
  }
}

// TZ strings follow POSIX, where the sign is inverted. "XST-8" is eight hours ahead of UTC, so
// 09:30 UTC prints 17:30, and "XST+5" is five hours behind, giving 04:30. The fourth case shows
// the date and year rolling over with the zone.
TEST(CustomFormatter, WritesLocalTime) {
  struct ZoneCase {
    const char* tz;
    int64_t seconds;
    const char* want;
  };
  const ZoneCase cases[] = {
      {"UTC0", kMay1, "2024-05-01 09:30:00"},
      {"XST-8", kMay1, "2024-05-01 17:30:00"},
      {"XST+5", kMay1, "2024-05-01 04:30:00"},
      {"XST-8", 1735675200, "2025-01-01 04:00:00"},  // 2024-12-31 20:00 UTC
      {"UTC0", 0, "1970-01-01 00:00:00"},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.tz);
    ZoneScope zone(c.tz);
    CustomFormatter formatter([&c] { return At(c.seconds); }, 0);
    EXPECT_EQ(formatter.Format(Entry{Level::kInfo, "m", {}}), std::string(c.want) + " 1 [INFO] m\n");
  }
}

// The counter behaves as a wrapping 32-bit signed value: started at 2147483646, the first line
// gets 2147483647 and the next wraps to -2147483648.
TEST(CustomFormatter, CounterWrapsAround) {
  ZoneScope zone("UTC0");
  CustomFormatter formatter([] { return At(kMay1); }, 2147483646);
  std::vector<std::string> lines;
  for (int i = 0; i < 3; ++i) lines.push_back(formatter.Format(Entry{Level::kInfo, "m", {}}));
  EXPECT_THAT(lines, ElementsAre("2024-05-01 09:30:00 2147483647 [INFO] m\n",
                                 "2024-05-01 09:30:00 -2147483648 [INFO] m\n",
                                 "2024-05-01 09:30:00 -2147483647 [INFO] m\n"));
}

// Default construction uses the real clock and start value 0; the regex accepts a fraction of up
// to nine digits only when its last digit is non-zero, the trimmed form.
TEST(CustomFormatter, ReadsTheClockAtEachLine) {
  CustomFormatter formatter;
  const std::string line = formatter.Format(Entry{Level::kInfo, "m", {}});
  EXPECT_THAT(line, MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]{0,8}[1-9])? 1 "
                                 "\\[INFO\\] m\n"));
}

// Four threads log 250 entries each, so all 1000 must arrive. Line i must carry counter i+1, which
// holds only if numbering and writing happen under one lock, as Logger::Log does around Format and
// the writer.
TEST(CustomFormatter, CountsEveryLineOnceUnderConcurrency) {
  Logger logger;
  std::vector<std::string> lines;
  logger.SetFormatter(std::make_unique<CustomFormatter>([] { return At(kMay1); }, 0));
  logger.SetOutput([&lines](std::string_view b) { lines.emplace_back(b); });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&logger] {
      for (int i = 0; i < 250; ++i) logger.Log(Level::kInfo, "m");
    });
  }
  for (auto& t : threads) t.join();
  ASSERT_EQ(lines.size(), 1000u);
  // Lines are written in the order of their counters.
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_NE(lines[i].find(" " + std::to_string(i + 1) + " [INFO]"), std::string::npos) << lines[i];
  }
}

// A hook that records what it receives, optionally failing.
class RecordingHook : public Hook {
 public:
  RecordingHook(std::vector<Level> levels, std::vector<std::string>* events, absl::Status result = absl::OkStatus())
      : levels_(std::move(levels)), events_(events), result_(std::move(result)) {}
  std::vector<Level> Levels() const override { return levels_; }
  absl::Status Fire(const Entry& entry) override {
    events_->push_back("hook " + entry.message);
    return result_;
  }

 private:
  std::vector<Level> levels_;
  std::vector<std::string>* events_;
  absl::Status result_;
};

// A formatter that writes "message\n".
class MessageFormatter : public Formatter {
 public:
  std::string Format(const Entry& entry) override { return entry.message + "\n"; }
};

// The default threshold is info. The hook listens to error and debug, yet the first debug entry
// never reaches it, because the threshold check comes before the hooks. After SetLevel(kDebug)
// debug passes but trace stays hidden, and for each entry the hook fires before the line is
// written.
TEST(Logger, ThresholdHooksAndOutput) {
  std::vector<std::string> events;
  Logger logger;
  logger.SetFormatter(std::make_unique<MessageFormatter>());
  logger.SetOutput([&events](std::string_view b) { events.push_back("out " + std::string(b)); });
  logger.AddHook(std::make_shared<RecordingHook>(std::vector<Level>{Level::kError, Level::kDebug}, &events));

  logger.Log(Level::kError, "e");
  logger.Log(Level::kInfo, "i");
  logger.Log(Level::kDebug, "hidden");  // threshold info
  logger.SetLevel(Level::kDebug);
  logger.Log(Level::kDebug, "d");
  logger.Log(Level::kTrace, "hidden");

  EXPECT_THAT(events, ElementsAre("hook e", "out e\n", "out i\n", "hook d", "out d\n"));
}

// A failed Fire is reported on standard error with its status message and does not stop the entry
// from being written.
TEST(Logger, FailingHookIsReportedAndEntryStillWritten) {
  std::vector<std::string> events;
  Logger logger;
  logger.SetFormatter(std::make_unique<MessageFormatter>());
  logger.SetOutput([&events](std::string_view b) { events.push_back("out " + std::string(b)); });
  logger.AddHook(std::make_shared<RecordingHook>(std::vector<Level>{Level::kInfo}, &events,
                                                 absl::UnavailableError("journal send: Connection refused")));
  base::testing::StderrCapture capture;
  logger.Log(Level::kInfo, "i");
  EXPECT_EQ(capture.Finish(), "Failed to fire hook: journal send: Connection refused\n");
  EXPECT_THAT(events, ElementsAre("hook i", "out i\n"));
}

// Runs in a child through EXPECT_EXIT: the fatal entry fires its hook, is written by the default
// stderr writer, then ends the process with code 1. The hook failure and the message appear on
// stderr in that order, and "still running" never does.
TEST(LoggerDeathTest, FatalEndsProcessAfterHooksAndOutput) {
  auto run = [] {
    Logger logger;
    logger.SetFormatter(std::make_unique<MessageFormatter>());
    std::vector<std::string> events;
    logger.AddHook(std::make_shared<RecordingHook>(std::vector<Level>{Level::kFatal}, &events,
                                                   absl::InternalError("hook ran")));
    logger.Log(Level::kFatal, "last words");
    WriteStderr("still running\n");
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), ::testing::StrEq("Failed to fire hook: hook ran\nlast words\n"));
}

TEST(WithLoc, CarriesCallerFileAndLine) {
  Logger logger;
  // WithLoc and __LINE__ sit on one line so the recorded CODE_LINE equals `line`.
  const FieldLogger entry = WithLoc(logger); const int line = __LINE__;
  EXPECT_THAT(entry.fields(), ElementsAre(std::pair<const std::string, std::string>("CODE_FILE", __FILE__),
                                          std::pair<const std::string, std::string>("CODE_LINE", std::to_string(line))));
}

// Eight threads ask for the shared logger at the same time; a single distinct pointer among them
// shows it is created once.
TEST(GetLogger, CreatesOneLoggerForAllThreads) {
  std::vector<Logger*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = &GetLogger(); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<Logger*>(seen.begin(), seen.end()).size(), 1u);
}

// Per these cases only the last line counts: it is trimmed of surrounding whitespace and checked
// for a ".service" suffix. So a service on an earlier line is ignored, ".service" alone passes,
// and an empty or missing file gives false.
TEST(IsService, ReadsTheCgroupFile) {
  struct CgroupCase {
    const char* name;
    const char* content;  // nullptr: no such file
    bool want;
  };
  const CgroupCase cases[] = {
      {"unit", "0::/system.slice/kestrun.service\n", true},
      {"no line break", "0::/system.slice/kestrun.service", true},
      {"surrounding space", " \t0::/system.slice/kestrun.service \n\n", true},
      {"scope", "0::/user.slice/user-0.slice/session-3.scope\n", false},
      {"root", "0::/\n", false},
      {"service on an earlier line", "1:name=systemd:/system.slice/kestrun.service\n0::/\n", false},
      {"service on the last line", "1:name=systemd:/\n0::/system.slice/kestrun.service\n", true},
      {"suffix only", ".service", true},
      {"no point", "0::/kestrunservice\n", false},
      {"empty", "", false},
      {"missing", nullptr, false},
  };
  base::testing::TempDir dir;
  for (const CgroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        c.content ? dir.WriteFile(std::string(c.name) + ".cgroup", c.content) : dir.path() + "/missing";
    EXPECT_EQ(internal::IsService(path), c.want);
  }
}

// A directory whose name ends in ".service" is not read as a cgroup file, so it gives false.
TEST(IsService, DirectoryIsNoService) {
  base::testing::TempDir dir;
  const std::string path = dir.path() + "/kestrun.service";
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  EXPECT_FALSE(internal::IsService(path));
}

// The journal socket lies in a fresh temp dir, so service mode never finds a journal and reports
// that on stderr. As in the other cases, it falls back to console lines that start at counter 1,
// hide debug and append the location only when one is given.
TEST(NewLogger, ChoosesConsoleModeUnlessJournalReachable) {
  struct ModeCase {
    const char* name;
    const char* cgroup;  // nullptr: no file
    std::string want_stderr;
  };
  const ModeCase cases[] = {
      {"console", "0::/user.slice/session-1.scope\n", ""},
      {"no cgroup file", nullptr, ""},
      {"service without journal", "0::/system.slice/kestrun.service\n",
       "Journal not available but user requests we log to it. Ignoring\n"},
  };
  base::testing::TempDir dir;
  // No journal listens here, whatever runs on the machine.
  const std::string socket = dir.path() + "/journal.socket";
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cgroup = c.cgroup ? dir.WriteFile("cgroup", c.cgroup) : dir.path() + "/none";
    base::testing::StderrCapture capture;
    std::unique_ptr<Logger> logger = internal::NewLogger(cgroup, socket);
    EXPECT_EQ(capture.Finish(), c.want_stderr);

    std::vector<std::string> lines;
    logger->SetOutput([&lines](std::string_view b) { lines.emplace_back(b); });
    logger->Log(Level::kInfo, "first");
    logger->Log(Level::kDebug, "hidden");
    WithLoc(*logger, Location{"/src/a.cc", 9}).Log(Level::kError, "second");
    EXPECT_THAT(lines, ElementsAre(MatchesRegex("[-0-9]{10} [:0-9]{8}(\\.[0-9]+)? 1 \\[INFO\\] first\n"),
                                   MatchesRegex("[-0-9]{10} [:0-9]{8}(\\.[0-9]+)? 2 \\[ERROR\\] second /src/a.cc:9\n")));
  }
}

// The whole program in console mode: the probe logs through the shared logger.
TEST(ConsoleProcess, WritesNumberedLinesToStderrAndExitsOnFatal) {
  // Under a systemd service the probe's children would choose journal mode, leaving stderr without
  // the console lines matched here.
  if (IsService()) GTEST_SKIP() << "this test runs inside a systemd service; its children log to the journal";
  const base::testing::ProcessResult r = base::testing::RunProcess({KESTRUN_LOG_PROBE});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 1);
  // Standard output: the probe's source path, then the line of each call.
  const std::vector<std::string> out = base::testing::SplitLines(r.out);
  ASSERT_EQ(out.size(), 4u) << r.out;
  const std::string& file = out[0];
  EXPECT_EQ(file.front(), '/');
  const std::string time = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]*[1-9])?";
  // Escapes regex metacharacters so the file path matches literally; the "." of a ".cc" suffix
  // would otherwise match any character.
  auto quote = [](const std::string& s) {
    std::string q;
    for (char c : s) {
      if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) q.push_back('\\');
      q.push_back(c);
    }
    return q;
  };
  // The Debugf entry is below the info threshold and absent, and the warning's fields hold no
  // CODE_FILE and CODE_LINE pair, so it shows no location. The fatal line's location is checked
  // only for form, since the probe prints no line number for that call.
  EXPECT_THAT(base::testing::SplitLines(r.err),
              ElementsAre(MatchesRegex(time + " 1 \\[INFO\\] Use config file conf/x\\.yaml " + quote(file) + ":" + out[1]),
                          MatchesRegex(time + " 2 \\[ERROR\\] count 3 of parts " + quote(file) + ":" + out[2]),
                          MatchesRegex(time + " 3 \\[INFO\\] joined 7 true " + quote(file) + ":" + out[3]),
                          MatchesRegex(time + " 4 \\[WARN\\] with fields"),
                          MatchesRegex(time + " 5 \\[FATAL\\] bye 1 " + quote(file) + ":[0-9]+")));
  EXPECT_EQ(r.err.back(), '\n');
}

}  // namespace
}  // namespace kestrun::log
