/*
 * Tests the journal output at two levels. The pure functions (name conversion, priorities),
 * Reachable against prepared sockets, and Setup against a missing socket run anywhere. The
 * JournaldTest cases need a journal daemon: they use the machine's own or, when run as root, start
 * a standalone systemd-journald, and otherwise skip. Those cases write entries through a logger,
 * read them back with sd_journal filtered by process id and start time, and compare only the
 * fields the sender wrote.
 */
#include "robot_libs/journal/journal.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "robot_libs/base/testing/process.h"
#include "robot_libs/base/testing/temp_files.h"
#include "robot_libs/base/testing/wait_until.h"
#include "robot_libs/log/log.h"

// Passed to posix_spawn so the started daemon inherits this process's environment.
extern char** environ;

namespace kestrun::journal {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
namespace testing = ::kestrun::base::testing;

TEST(Stringify, KeyConversion) {
  struct KeyCase {
    const char* name;
    const char* want;
  };
  // Each non-ASCII character and each stray byte becomes one '_', and then one leading '_' is
  // removed. For example, three two-byte letters give "___" and then "__", while the four-byte
  // case gives "_X" and then "X".
  const KeyCase cases[] = {
      {"code.file", "CODE_FILE"},
      {"CODE_LINE", "CODE_LINE"},
      {"_name", "NAME"},
      {"__x", "_X"},
      {"a-b", "A_B"},
      {"request id", "REQUEST_ID"},
      {"x9_Z", "X9_Z"},
      {"", ""},
      {"_", ""},
      {"-", ""},
      {"\xC3\xA4\xC3\xB6\xC3\xBC", "__"},  // three two-byte letters
      {"\xE6\x97\xA5\xE6\x9C\xAC", "_"},   // two three-byte letters
      {"\xF0\x9F\x99\x82x", "X"},          // a four-byte character
      {"k\xC3\xA9y", "K_Y"},
      {"a\xFF", "A_"},            // a byte outside any sequence
      {"a\xC0\x80", "A__"},       // an overlong form is two stray bytes
      {"a\xED\xA0\x80", "A___"},  // so is an encoded surrogate (three)
      {"a\xE6\x97", "A__"},       // a cut-off sequence
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StringifyKey(c.name), c.want);
  }
}

TEST(Stringify, OneCharacter) {
  EXPECT_EQ(StringifyOp(U'a'), 'A');
  EXPECT_EQ(StringifyOp(U'z'), 'Z');
  EXPECT_EQ(StringifyOp(U'Q'), 'Q');
  EXPECT_EQ(StringifyOp(U'0'), '0');
  EXPECT_EQ(StringifyOp(U'9'), '9');
  EXPECT_EQ(StringifyOp(U'_'), '_');
  // Includes the neighbours of each accepted range: '@' and '[' around A to Z, and '`' and '{'
  // around a to z. Also includes NUL, DEL and two non-ASCII characters.
  for (char32_t c : {U'.', U'-', U' ', U'@', U'[', U'`', U'{', U'\0', U'\x7f', U'\u00e9', U'\u65e5'}) {
    EXPECT_EQ(StringifyOp(c), '_') << static_cast<uint32_t>(c);
  }
}

TEST(Stringify, Entries) {
  EXPECT_THAT(StringifyEntries({{"code.file", "a.cc"}, {"CODE_LINE", "3"}, {"_name", "n"}}),
              ElementsAre(Pair("CODE_FILE", "a.cc"), Pair("CODE_LINE", "3"), Pair("NAME", "n")));
  // "a.b" and "a-b" both become "A_B". The test accepts either value and checks only that a single
  // entry remains.
  const auto merged = StringifyEntries({{"a.b", "1"}, {"a-b", "2"}});
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_THAT(merged.begin()->second, ::testing::AnyOf("1", "2"));
}

TEST(JournalHook, PrioritiesAndLevels) {
  using log::Level;
  EXPECT_EQ(PriorityOf(Level::kPanic), 0);
  EXPECT_EQ(PriorityOf(Level::kFatal), 2);
  EXPECT_EQ(PriorityOf(Level::kError), 3);
  EXPECT_EQ(PriorityOf(Level::kWarning), 4);
  EXPECT_EQ(PriorityOf(Level::kInfo), 6);
  EXPECT_EQ(PriorityOf(Level::kDebug), 7);
  EXPECT_EQ(PriorityOf(Level::kTrace), 7);
  EXPECT_THAT(JournalHook().Levels(), UnorderedElementsAre(Level::kPanic, Level::kFatal, Level::kError, Level::kWarning,
                                                           Level::kInfo, Level::kDebug, Level::kTrace));
}

// Binds a Unix socket of the given type at path and returns -1 if binding fails. A stream socket
// is also put into listening state.
int BoundSocket(const std::string& path, int type) {
  const int fd = ::socket(AF_UNIX, type, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
  if (type == SOCK_STREAM) ::listen(fd, 1);
  return fd;
}

// Reachable must fail for a listening stream socket, for a socket file whose socket was closed,
// for a missing path, for a regular file, and for a path too long for sun_path.
TEST(Reachable, NeedsADatagramSocket) {
  testing::TempDir dir;
  const std::string dgram = dir.path() + "/dgram";
  const std::string stream = dir.path() + "/stream";
  const int dgram_fd = BoundSocket(dgram, SOCK_DGRAM);
  const int stream_fd = BoundSocket(stream, SOCK_STREAM);
  ASSERT_GE(dgram_fd, 0);
  ASSERT_GE(stream_fd, 0);
  const std::string closed = dir.path() + "/closed";
  ::close(BoundSocket(closed, SOCK_DGRAM));  // the file stays, nobody listens

  EXPECT_TRUE(internal::Reachable(dgram));
  EXPECT_FALSE(internal::Reachable(stream));
  EXPECT_FALSE(internal::Reachable(closed));
  EXPECT_FALSE(internal::Reachable(dir.path() + "/missing"));
  EXPECT_FALSE(internal::Reachable(dir.WriteFile("plain", "x")));
  EXPECT_FALSE(internal::Reachable(dir.path() + "/" + std::string(200, 'x')));
  ::close(dgram_fd);
  ::close(stream_fd);
}

// Setup must fail and leave the logger's own output in place. The stderr capture shows that
// nothing else was printed.
TEST(Setup, UnreachableJournalLeavesLoggerAlone) {
  testing::TempDir dir;
  log::Logger logger;
  std::vector<std::string> out;
  logger.SetOutput([&out](std::string_view b) { out.emplace_back(b); });
  testing::StderrCapture capture;
  EXPECT_FALSE(internal::Setup(logger, dir.path() + "/none").ok());
  logger.Log(log::Level::kInfo, "still here");
  EXPECT_EQ(capture.Finish(), "");  // no hook fired, nothing reported
  EXPECT_THAT(out, ElementsAre("[info] still here\n"));
}

// ---- Against a running journal daemon ----

uint64_t NowMicros() {
  // Wall-clock time in microseconds, the same unit as the journal's realtime timestamps.
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

using Fields = std::map<std::string, std::string>;

// The entries that process `pid` wrote at or after `since`, in journal order,
// each with its fields. Waits until `count` entries have arrived or a generous
// deadline has passed.
std::vector<Fields> ReadEntries(pid_t pid, uint64_t since, size_t count) {
  // Each pass reads everything again from the start, since entries may still be arriving. It polls
  // every 100 ms and returns whatever it has at the deadline, so the callers' size assertions
  // report any shortfall.
  std::vector<Fields> entries;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const std::string match = "_PID=" + std::to_string(pid);
  for (;;) {
    entries.clear();
    sd_journal* j = nullptr;
    if (sd_journal_open(&j, SD_JOURNAL_LOCAL_ONLY) >= 0) {
      sd_journal_add_match(j, match.data(), match.size());
      // The seek only sets a starting point; entries older than since are still skipped one by one
      // below.
      sd_journal_seek_realtime_usec(j, since);
      while (sd_journal_next(j) > 0) {
        uint64_t at = 0;
        if (sd_journal_get_realtime_usec(j, &at) < 0 || at < since) continue;
        Fields fields;
        const void* data;
        size_t length;
        SD_JOURNAL_FOREACH_DATA(j, data, length) {
          const std::string item(static_cast<const char*>(data), length);
          const size_t eq = item.find('=');
          // Splits at the first '=', so values may themselves contain '=' or newlines.
          if (eq != std::string::npos) fields[item.substr(0, eq)] = item.substr(eq + 1);
        }
        entries.push_back(std::move(fields));
      }
      sd_journal_close(j);
    }
    if (entries.size() >= count || std::chrono::steady_clock::now() > deadline) return entries;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// The fields the sender wrote: journald's own fields begin with an
// underscore, and the journal client library adds SYSLOG_IDENTIFIER (the
// program's name) to an entry that has none.
Fields SenderFields(const Fields& fields, const std::string& program) {
  Fields out;
  for (const auto& [k, v] : fields) {
    // Leading-underscore fields are set by journald itself, such as the _PID used for matching.
    if (k[0] != '_') out[k] = v;
  }
  const auto id = out.find("SYSLOG_IDENTIFIER");
  if (id != out.end()) {
    // The identifier is checked here and then removed, so the callers' comparisons need not depend
    // on the program name.
    EXPECT_EQ(id->second, program);
    out.erase(id);
  }
  return out;
}

// Gives the tests below a journal daemon: the machine's own when one listens,
// otherwise a standalone systemd-journald started here (root only) and
// stopped at the end, with the runtime directories it created removed.
class JournaldTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skip_reason_.clear();
    // The machine's own daemon already listens, so nothing is started and nothing will be cleaned
    // up.
    if (internal::Reachable(kSocketPath)) return;
    constexpr char kDaemon[] = "/lib/systemd/systemd-journald";
    if (::geteuid() != 0) {
      skip_reason_ = "no journal daemon listens at /run/systemd/journal/socket, and starting one needs root";
      return;
    }
    if (::access(kDaemon, X_OK) != 0) {
      skip_reason_ = "no journal daemon listens and /lib/systemd/systemd-journald is not installed";
      return;
    }
    // Records only the runtime directories that do not exist yet, so teardown removes just what
    // this suite created.
    created_.clear();
    for (const char* dir : {"/run/systemd/journal", "/run/log"}) {
      if (!std::filesystem::exists(dir)) created_.push_back(dir);
    }
    std::error_code ec;
    std::filesystem::create_directories("/run/systemd/journal", ec);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The daemon's stdin, stdout and stderr all go to /dev/null, so its output never mixes with
    // the test's.
    for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    char* const argv[] = {const_cast<char*>(kDaemon), nullptr};
    const int err = posix_spawn(&daemon_pid_, kDaemon, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
      daemon_pid_ = -1;
      skip_reason_ = std::string("could not start systemd-journald: ") + std::strerror(err);
      RemoveCreated();
      return;
    }
    bool ended = false;
    // Polls every 20 ms for up to 20 s. It stops early once the socket is reachable or once the
    // daemon has exited and been reaped.
    const bool reachable = testing::WaitUntil(
        [&] {
          int status;
          // ended is latched so a pid that has already been reaped is not waited for again.
          ended = ended || ::waitpid(daemon_pid_, &status, WNOHANG) == daemon_pid_;
          return ended || internal::Reachable(kSocketPath);
        },
        absl::Seconds(20), absl::Milliseconds(20));
    if (!reachable || ended) {
      skip_reason_ = "systemd-journald started here did not open its socket (a container without its needs?)";
      // Kills the daemon and removes the created directories, so a failed start leaves nothing
      // behind.
      TearDownTestSuite();
      return;
    }
  }

  static void TearDownTestSuite() {
    // Positive only when this suite started the daemon itself; the machine's own daemon is never
    // killed.
    if (daemon_pid_ > 0) {
      ::kill(daemon_pid_, SIGTERM);
      int status;
      ::waitpid(daemon_pid_, &status, 0);
      daemon_pid_ = -1;
    }
    RemoveCreated();
  }

  static void RemoveCreated() {
    std::error_code ec;
    for (const std::string& dir : created_) std::filesystem::remove_all(dir, ec);
    created_.clear();
  }

  void SetUp() override {
    // When the suite found no usable daemon, every test skips with the recorded reason.
    if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
  }

  static inline std::string skip_reason_;
  static inline pid_t daemon_pid_ = -1;
  static inline std::vector<std::string> created_;
};

TEST_F(JournaldTest, ServiceLoggerSendsEntriesToJournalOnly) {
  testing::TempDir dir;
  // A cgroup file naming a .service unit on its unified-hierarchy line, passed to NewLogger
  // together with the journal socket.
  const std::string cgroup = dir.WriteFile("cgroup", "1:name=systemd:/\n0::/system.slice/kestrun.service\n");
  const uint64_t since = NowMicros();

  testing::StderrCapture capture;
  std::unique_ptr<log::Logger> logger = log::internal::NewLogger(cgroup, kSocketPath);
  // __LINE__ is taken on the same line as the call, so it equals the CODE_LINE that WithLoc
  // records.
  log::WithLoc(*logger).Log(log::Level::kInfo, "entry with location"); const int line = __LINE__;
  // Debug is below the threshold and produces no entry. That is why four entries are expected:
  // Setup's entry plus three.
  logger->Log(log::Level::kDebug, "below the threshold");
  logger->Log(log::Level::kWarning, "entry with fields",
              {{"code.file", "gen.cc"}, {"a-b", "1"}, {"_name", "n"}, {"__x", "y"}, {"multi", "two\nlines"}});
  logger->Log(log::Level::kError, "two\nlines");
  // Empty stderr shows that entries went only to the journal.
  EXPECT_EQ(capture.Finish(), "");

  const std::vector<Fields> entries = ReadEntries(::getpid(), since, 4);
  ASSERT_EQ(entries.size(), 4u);
  constexpr char kSelf[] = "journal_test";
  EXPECT_EQ(SenderFields(entries[0], kSelf), (Fields{{"MESSAGE", "Journal logging enabled"}, {"PRIORITY", "6"}}));
  EXPECT_EQ(SenderFields(entries[1], kSelf), (Fields{{"MESSAGE", "entry with location"},
                                              {"PRIORITY", "6"},
                                              {"CODE_FILE", __FILE__},
                                              {"CODE_LINE", std::to_string(line)}}));
  // The given "code.file" becomes CODE_FILE. There is no CODE_LINE because WithLoc was not used.
  // "__x" becomes "_X", which the journal does not keep.
  EXPECT_EQ(SenderFields(entries[2], kSelf), (Fields{{"MESSAGE", "entry with fields"},
                                              {"PRIORITY", "4"},
                                              {"CODE_FILE", "gen.cc"},
                                              {"A_B", "1"},
                                              {"NAME", "n"},
                                              {"MULTI", "two\nlines"}}))
      << "_X is a field name the journal keeps to itself";
  // Each item goes out as its own length-counted iovec, so a message containing a newline arrives
  // unchanged.
  EXPECT_EQ(SenderFields(entries[3], kSelf), (Fields{{"MESSAGE", "two\nlines"}, {"PRIORITY", "3"}}));
}

// The cgroup v2 hierarchy's mount point, or "" when there is none.
std::string Cgroup2Mount() {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    const size_t sep = line.find(" - ");
    // Fields before " - " describe the mount, and the filesystem type follows it. Comparing
    // "cgroup2 " with its trailing space keeps longer type names from matching.
    if (sep == std::string::npos || line.compare(sep + 3, 8, "cgroup2 ") != 0) continue;
    std::istringstream fields(line.substr(0, sep));
    std::string id, parent, dev, root, mount_point;
    fields >> id >> parent >> dev >> root >> mount_point;
    return mount_point;
  }
  return "";
}

// The probe program run as a systemd service would run it: inside a cgroup
// whose name ends in ".service".
TEST_F(JournaldTest, ServiceProcessLogsToJournal) {
  const std::string mount = Cgroup2Mount();
  if (mount.empty()) GTEST_SKIP() << "no cgroup v2 hierarchy mounted";
  // The name ends in .service and includes this process's id, so concurrent runs do not collide.
  const std::string group = mount + "/kestrun-test-" + std::to_string(::getpid()) + ".service";
  if (::mkdir(group.c_str(), 0755) != 0) {
    GTEST_SKIP() << "cannot create the cgroup " << group << ": " << std::strerror(errno);
  }
  const std::string procs = group + "/cgroup.procs";
  const uint64_t since = NowMicros();
  const testing::ProcessResult r = testing::RunProcess({KESTRUN_LOG_PROBE}, [&procs] {
    const int fd = ::open(procs.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    const bool moved = ::write(fd, "0", 1) == 1;  // 0: the writing process
    ::close(fd);
    return moved ? 0 : 1;
  });
  // rmdir fails with EBUSY while the group still has members, so it is retried up to 100 times, 20
  // ms apart.
  for (int i = 0; i < 100 && ::rmdir(group.c_str()) != 0 && errno == EBUSY; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  ASSERT_TRUE(r.exited);
  // The probe's expected exit code is 1; its stderr is shown if the code differs.
  ASSERT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.err, "");
  // The probe prints its source file name and the three line numbers used for the located entries
  // below.
  const std::vector<std::string> out = testing::SplitLines(r.out);
  ASSERT_EQ(out.size(), 4u) << r.out;
  const std::string& file = out[0];

  // Six entries: Setup's own entry plus the five checked below.
  const std::vector<Fields> entries = ReadEntries(r.pid, since, 6);
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(SenderFields(entries[0], "log_probe"), (Fields{{"MESSAGE", "Journal logging enabled"}, {"PRIORITY", "6"}}));
  EXPECT_EQ(SenderFields(entries[1], "log_probe"), (Fields{{"MESSAGE", "Use config file conf/x.yaml"},
                                              {"PRIORITY", "6"},
                                              {"CODE_FILE", file},
                                              {"CODE_LINE", out[1]}}));
  EXPECT_EQ(SenderFields(entries[2], "log_probe"),
            (Fields{{"MESSAGE", "count 3 of parts"}, {"PRIORITY", "3"}, {"CODE_FILE", file}, {"CODE_LINE", out[2]}}));
  EXPECT_EQ(SenderFields(entries[3], "log_probe"),
            (Fields{{"MESSAGE", "joined 7 true"}, {"PRIORITY", "6"}, {"CODE_FILE", file}, {"CODE_LINE", out[3]}}));
  EXPECT_EQ(SenderFields(entries[4], "log_probe"), (Fields{{"MESSAGE", "with fields"},
                                              {"PRIORITY", "4"},
                                              {"CODE_FILE", "gen.cc"},
                                              {"REQUEST_ID", "7"},
                                              {"NAME", "n"}}));
  // ElementsAre follows the map's sorted key order. This entry's line number is checked only to be
  // numeric.
  EXPECT_THAT(SenderFields(entries[5], "log_probe"),
              ElementsAre(Pair("CODE_FILE", file), Pair("CODE_LINE", ::testing::MatchesRegex("[0-9]+")),
                          Pair("MESSAGE", "bye 1"), Pair("PRIORITY", "2")));
}

}  // namespace
}  // namespace kestrun::journal
