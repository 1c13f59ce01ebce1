// The kestrun binary as a user meets it: command line, exit statuses, the
// lines on standard error when start-up fails, and the end by a signal.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "conf/config.h"
#include "conf/testing/private_envs_config.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "main/testing/node_process.h"
#include "robot_libs/base/testing/process.h"
#include "robot_libs/base/testing/temp_files.h"
#include "robot_libs/log/console_lines.h"
#include "robot_libs/log/log.h"
#include "ros/testing/domains.h"

namespace kestrun::node {
namespace {

using log::testing::ConsoleLine;
using log::testing::ParseConsoleLines;
using base::testing::ProcessResult;
using base::testing::RunProcess;
using base::testing::SplitLines;
using base::testing::TempDir;
using ::testing::EndsWith;
using ::testing::StartsWith;

// The path of the node binary, set at build time through the KESTRUN_NODE_BINARY macro.
constexpr char kNode[] = KESTRUN_NODE_BINARY;
// Domains of the nodes that these tests start (the tests run one at a time).
constexpr uint32_t kFailingNodeDomain = ros::testing::domains::kNodeFailingStart;
// Failing starts and the node that keeps running are given different ROS domains.
constexpr uint32_t kRunningNodeDomain = ros::testing::domains::kNodeRunning;

// The node's usage text is written out here, so the binary's output is compared with fixed text
// and not with the library function.
std::string Usage(const std::string& program) {
  return "Usage of " + program + ":\n  -c string\n    \tconfig file path (default \"./conf/config.yaml\")\n";
}

// In a systemd service the node's log lines go to the journal, not to its
// standard error; exit statuses are checked all the same.
bool NodeLogsToStderr() { return !log::IsService(); }

// Runs the node with `args` in `env_changes` (and `cwd` when given).
ProcessResult RunNode(const std::vector<std::string>& args,
                      const std::map<std::string, std::optional<std::string>>& env_changes,
                      const std::string& cwd = "") {
  // The environment block is built from the changes and stays alive until RunProcess returns.
  base::testing::ChildEnvironment env(env_changes);
  char** envp = env.envp();
  std::vector<std::string> argv = {kNode};
  argv.insert(argv.end(), args.begin(), args.end());
  // An empty cwd leaves the child in the test's own working directory.
  const char* dir = cwd.empty() ? nullptr : cwd.c_str();
  // The setup lambda points environ at the prepared block. It returns chdir's result when a
  // directory is given and 0 otherwise.
  return RunProcess(argv, [envp, dir] {
    environ = envp;
    return dir == nullptr ? 0 : ::chdir(dir);
  });
}

// The process ended with status 1 after a fatal line that starts with
// `fatal_prefix` (the whole message when `exact`) and comes from `source`,
// and nothing was written after it.
void ExpectFatalEnd(const ProcessResult& r, const std::string& fatal_prefix, bool exact, const std::string& source) {
  // An ASSERT is used so that exit_code is never read for a process that ended by a signal.
  ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
  EXPECT_EQ(r.exit_code, 1) << r.err;
  // Under systemd the log lines are in the journal, so only the exit status can be checked.
  if (!NodeLogsToStderr()) return;
  ASSERT_FALSE(r.err.empty());
  // The output must end in a newline, so the fatal line was written in full and nothing was cut
  // off after it.
  EXPECT_EQ(r.err.back(), '\n');
  const std::vector<std::string> lines = SplitLines(r.err);
  // Parsing only the last line must give exactly one console line, which proves that the fatal
  // entry is the final thing on standard error.
  const std::vector<ConsoleLine> last = ParseConsoleLines(lines.back());
  ASSERT_EQ(last.size(), 1u) << "not a log line at the end:\n" << r.err;
  EXPECT_EQ(last[0].level, "FATAL");
  // With exact the whole message must match; otherwise only its start is compared.
  if (exact) {
    EXPECT_EQ(last[0].message, fatal_prefix);
  } else {
    EXPECT_THAT(last[0].message, StartsWith(fatal_prefix));
  }
  // Only the end of the logged source path is compared, so whatever directory prefix the build
  // records does not matter.
  EXPECT_THAT(last[0].file, EndsWith(source));
  // One fatal line, and the numbers run on from the first line.
  const std::vector<ConsoleLine> all = ParseConsoleLines(r.err);
  int fatal_lines = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].counter, static_cast<long long>(i + 1)) << r.err;
    fatal_lines += all[i].level == "FATAL" ? 1 : 0;
  }
  EXPECT_EQ(fatal_lines, 1) << r.err;
}

// Runs the binary once per argument list inside an empty temporary directory. Help exits 0 and
// errors exit 2. In both cases standard error holds only the optional error line and the usage
// text, and standard output stays empty.
TEST(CommandLine, ExitStatusAndStandardError) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string first_line;  // before the usage text; "" for none
  };
  const Case cases[] = {
      {{"-h"}, 0, ""},
      {{"-help"}, 0, ""},
      {{"--h"}, 0, ""},
      {{"--help"}, 0, ""},
      {{"-c", "x.yaml", "--help"}, 0, ""},
      {{"-x"}, 2, "flag provided but not defined: -x"},
      // What the ROS 2 launch tools append.
      {{"--ros-args", "-r", "__node:=other"}, 2, "flag provided but not defined: -ros-args"},
      {{"-c", "conf/config.yaml", "--ros-args"}, 2, "flag provided but not defined: -ros-args"},
      {{"-c"}, 2, "flag needs an argument: -c"},
      {{"--c"}, 2, "flag needs an argument: -c"},
      {{"---c", "x.yaml"}, 2, "bad flag syntax: ---c"},
      {{"-=x"}, 2, "bad flag syntax: -=x"},
  };
  TempDir dir;  // the working directory: nothing to read there
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    // Every case ends at the command line, so no configuration is read and no ROS set-up is
    // reached.
    const ProcessResult r = RunNode(c.args, testing::NodeEnvironment(kFailingNodeDomain), dir.path());
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exit_code, c.status);
    // The exact comparison also proves that no log line was printed, because main writes these
    // outcomes straight to std::cerr and not through the logger.
    EXPECT_EQ(r.err, (c.first_line.empty() ? "" : c.first_line + "\n") + Usage(kNode));
    EXPECT_EQ(r.out, "");
  }
}

// Runs the binary as "./<name>" from its own directory and expects the usage text to name it
// "./<name>", the path exactly as invoked.
TEST(CommandLine, UsageNamesTheProgramAsInvoked) {
  const std::filesystem::path node(kNode);
  const std::string dir = node.parent_path().string();
  const char* cwd = dir.c_str();
  // The chdir lambda moves the child into the binary's directory, so the relative program path
  // resolves there.
  const ProcessResult r = RunProcess({"./" + node.filename().string(), "-h"}, [cwd] { return ::chdir(cwd); });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, Usage("./" + node.filename().string()));
}

// A bad run configuration must produce one INFO line naming the file and then one FATAL line from
// main.cc carrying the loader's message, with exit status 1.
TEST(RunConfiguration, ReadAndDecodeFailuresAreFatal) {
  TempDir dir;
  const std::string absent = dir.path() + "/absent.yaml";
  // "ten" is not an integer, so decoding InferTimeoutSeconds fails.
  const std::string not_an_integer = "Server:\n  InferTimeoutSeconds: ten\n";
  const std::string not_a_mapping = "- Server\n- RunMode\n";
  struct Case {
    const char* name;
    std::string path;
    std::string fatal;
  };
  // The decode rows take their expected text from DecodeRunConfig itself. That way the test checks
  // the "unmarshal config file fail: " prefix and that the message is passed on whole, not the
  // decoder's wording.
  const Case cases[] = {
      {"missing file", absent, "read config file fail: open " + absent + ": no such file or directory"},
      {"directory", dir.path(), "read config file fail: read " + dir.path() + ": is a directory"},
      {"timeout not an integer", dir.WriteFile("ten.yaml", not_an_integer),
       "unmarshal config file fail: " + std::string(conf::DecodeRunConfig(not_an_integer).status().message())},
      {"top level not a mapping", dir.WriteFile("list.yaml", not_a_mapping),
       "unmarshal config file fail: " + std::string(conf::DecodeRunConfig(not_a_mapping).status().message())},
  };
  // Guards the rows above: if these texts ever decoded, their expected messages would be built
  // from an OK status.
  ASSERT_FALSE(conf::DecodeRunConfig(not_an_integer).ok());
  ASSERT_FALSE(conf::DecodeRunConfig(not_a_mapping).ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = RunNode({"-c", c.path}, testing::NodeEnvironment(kFailingNodeDomain));
    ExpectFatalEnd(r, c.fatal, /*exact=*/true, "main/main.cc");
    if (NodeLogsToStderr()) {
      const std::vector<ConsoleLine> lines = ParseConsoleLines(r.err);
      // Exactly two lines are expected, "Use config file <path>" and the fatal line, so nothing
      // else is logged before a run-configuration failure.
      ASSERT_EQ(lines.size(), 2u) << r.err;
      EXPECT_EQ(lines[0].level, "INFO");
      EXPECT_EQ(lines[0].message, "Use config file " + c.path);
    }
  }
}

// Each case writes or removes the environment configuration file, which needs root, and then
// starts a node with a valid run configuration. Each must end fatally at a later step: the envs
// file read or decode, gateway set-up, node creation or service registration.
TEST(StartUp, FailuresAfterTheRunConfigurationAreFatal) {
  if (!testing::CanWriteEnvsConfig()) GTEST_SKIP() << "writing the node's environment configuration needs root";
  // Addr is given as a YAML list, which DecodeEnvsConfig rejects, as asserted on the next line.
  const std::string bad_envs = "InferGateway:\n  Addr: [127.0.0.1, 50051]\n";
  ASSERT_FALSE(conf::DecodeEnvsConfig(bad_envs).ok());
  struct Case {
    const char* name;
    std::optional<std::string> envs;  // nullopt: no file
    std::string service;
    std::string domain;
    std::string fatal;
    bool exact;
    std::string source;
    std::string error_line;  // logged before the fatal line; "" for none
  };
  // A well-formed gateway target, so start-up gets past the gateway channel in the cases where it
  // is used.
  const std::string unreachable = testing::PlainEnvsConfig("127.0.0.1:9");
  const std::string domain = std::to_string(kFailingNodeDomain);
  // Inexact rows compare only the start of the fatal message, since the status text after it is
  // not given here. The empty target is the only row that also expects an ERROR line from the
  // connect attempt.
  const Case cases[] = {
      {"environment file missing", std::nullopt, "cloud_infer", domain,
       std::string("read envs config file fail: open ") + conf::kEnvsConfigPath + ": no such file or directory", true,
       "main/main.cc", ""},
      {"environment file undecodable", bad_envs, "cloud_infer", domain,
       "unmarshal envs config file fail: " + std::string(conf::DecodeEnvsConfig(bad_envs).status().message()), true,
       "main/main.cc", ""},
      {"gateway target refused", testing::PlainEnvsConfig(""), "cloud_infer", domain,
       "ErrorCode: 101300007, setup infer gateway err: the target uri is not valid: ", true, "main/main.cc",
       "[Kestrun] connect infer_gateway err: the target uri is not valid: "},
      {"domain the middleware refuses", unreachable, "cloud_infer", "240",
       "ErrorCode: 101300007, create ROS2 node err: ", false, "main/main.cc", ""},
      {"empty service name", unreachable, "", domain, "ErrorCode: 101300007, register CloudInfer Service err: ", false,
       "main/main.cc", ""},
      {"invalid service name", unreachable, "cloud//infer", domain,
       "ErrorCode: 101300007, register CloudInfer Service err: ", false, "main/main.cc", ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The run configuration is rewritten for each case with that case's service name.
    const std::string config = dir.WriteFile("config.yaml", testing::RunConfig("info", c.service, 10));
    auto env = testing::NodeEnvironment(kFailingNodeDomain);
    env["ROS_DOMAIN_ID"] = c.domain;  // the text of the variable
    // nullopt removes the file, which is how the missing-file case is produced.
    ASSERT_TRUE(conf::testing::WriteEnvsConfig(c.envs).ok());
    const ProcessResult r = RunNode({"-c", config}, env);
    ExpectFatalEnd(r, c.fatal, c.exact, c.source);
    // Where an error line is expected, it must be the line just before the fatal one.
    if (NodeLogsToStderr() && !c.error_line.empty()) {
      const std::vector<ConsoleLine> lines = ParseConsoleLines(r.err);
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[lines.size() - 2].level, "ERROR");
      EXPECT_EQ(lines[lines.size() - 2].message, c.error_line);
    }
  }
}

// No arguments: the run configuration is conf/config.yaml under the working
// directory. The node then serves until a signal ends it at once.
TEST(StartUp, WithoutArgumentsServesFromTheWorkingDirectoryUntilASignal) {
  // For each of SIGINT, SIGHUP and SIGTERM a fresh node is started without -c. It must come up
  // from ./conf/config.yaml under its working directory and then end by the signal itself, since
  // r.exited is false and r.signal equals the signal sent.
  if (!testing::CanWriteEnvsConfig()) GTEST_SKIP() << "writing the node's environment configuration needs root";
  for (int signal : {SIGINT, SIGHUP, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    testing::NodeOptions options;
    options.domain = kRunningNodeDomain;
    options.service = "from_working_directory";
    options.gateway_url = "127.0.0.1:9";
    // With default_config_path set, no -c is passed, so the node falls back to the relative
    // default path.
    options.default_config_path = true;
    auto node = testing::NodeProcess::Start(kNode, options);
    ASSERT_TRUE(node.ok()) << node.status();
    // The service name is resolved under the node's namespace "/", which gives the leading slash.
    ASSERT_EQ((*node)->service(), "/from_working_directory");
    const ProcessResult r = (*node)->process().Stop(signal);
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.signal, signal);
    if (NodeLogsToStderr()) {
      const std::vector<ConsoleLine> lines = ParseConsoleLines(r.err);
      ASSERT_FALSE(lines.empty()) << r.err;
      // The first line shows the default path exactly as written, and the last line is the
      // registration, so nothing was logged after start-up before the signal arrived.
      EXPECT_EQ(lines.front().message, "Use config file ./conf/config.yaml");
      EXPECT_EQ(lines.back().message, "[Kestrun] ROS2 Service registered: cloud_infer=from_working_directory");
    }
  }
}

}  // namespace
}  // namespace kestrun::node
