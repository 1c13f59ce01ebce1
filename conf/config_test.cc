/*
 * Tests the configuration loader from the decoding of each YAML file up to the full start-up load.
 * Table-driven cases run DecodeRunConfig and DecodeEnvsConfig on inline text and check either the
 * stored fields or a substring of the error message, and ConfigText is checked against fixed
 * strings. The SetConfigTest fixture writes real files in a temporary directory and swaps the
 * shared logger's formatter for one that records level, message and source file name. It puts a
 * console formatter back before and after each test, so a recording formatter never outlives the
 * vector it writes into. The last test needs root, because it works on the compiled-in paths
 * inside a private mount namespace.
 */
#include "conf/config.h"

#include <sys/stat.h>

#include <optional>
#include <vector>

#include "conf/testing/private_envs_config.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "robot_libs/base/testing/temp_files.h"
#include "robot_libs/log/log.h"

namespace kestrun::conf {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::kestrun::base::testing::TempDir;

// One decode case: the YAML text and the three Server fields expected afterwards; an empty text or
// zero stands for a field left unset.
struct RunCase {
  const char* name;
  const char* yaml;
  const char* run_mode;
  const char* service;
  int64_t timeout;
};

TEST(DecodeRunConfig, StoresWhatFits) {
  // The cases show that missing, null and unknown keys leave fields at zero, that a repeated key
  // keeps the later value, and that text after a "---" document marker is not read.
  const RunCase cases[] = {
      {"empty", "", "", "", 0},
      {"comments only", "# nothing here\n\n  # still nothing\n", "", "", 0},
      {"null document", "~\n", "", "", 0},
      {"all fields", "Server:\n  RunMode: debug\n  CloudInferService: /cloud_infer\n  InferTimeoutSeconds: 30\n",
       "debug", "/cloud_infer", 30},
      {"flow style", "{Server: {RunMode: Debug, InferTimeoutSeconds: 5}}", "Debug", "", 5},
      {"unknown keys at every level",
       "Extra: 1\nServer:\n  Other: {a: [1, 2]}\n  RunMode: info\n  Deeper:\n    - x\nTail: {b: c}\n", "info", "", 0},
      {"key case matters", "Server:\n  runmode: debug\n  RunMode: x\n", "x", "", 0},
      {"record key case matters", "server:\n  RunMode: debug\n", "", "", 0},
      {"missing record", "Other: 1\n", "", "", 0},
      {"null values", "Server:\n  RunMode:\n  CloudInferService: ~\n  InferTimeoutSeconds: null\n", "", "", 0},
      {"null record", "Server:\n", "", "", 0},
      {"environment keys are not ours", "InferGateway:\n  Addr: {Url: gw:443, IsSecure: true}\nServer: {RunMode: r}\n",
       "r", "", 0},
      {"texts take any scalar", "Server: {RunMode: 10, CloudInferService: true}", "10", "true", 0},
      {"texts stay as written", "Server: {RunMode: 0x1F, CloudInferService: '007'}", "0x1F", "007", 0},
      {"empty quoted text", "Server: {RunMode: ''}", "", "", 0},
      {"later key wins", "Server: {RunMode: a}\nServer: {RunMode: b}\n", "b", "", 0},
      {"first document only", "Server: {RunMode: one}\n---\nServer: {RunMode: two}\n", "one", "", 0},
  };
  for (const RunCase& c : cases) {
    // All cases share the same assertions, so the trace adds the case name to every failure
    // message in this iteration.
    SCOPED_TRACE(c.name);
    absl::StatusOr<RunConfig> got = DecodeRunConfig(c.yaml);
    // A decode error ends the whole test here, so later cases are not run until this one passes.
    ASSERT_TRUE(got.ok()) << got.status();
    EXPECT_EQ(got->Server.RunMode, c.run_mode);
    EXPECT_EQ(got->Server.CloudInferService, c.service);
    EXPECT_EQ(got->Server.InferTimeoutSeconds, c.timeout);
  }
}

TEST(DecodeRunConfig, IntegerForms) {
  struct IntCase {
    const char* text;
    int64_t want;
  };
  // For example, "017" is leading-zero octal 1*8+7 = 15 and "0b1_0000" is binary 10000 = 16. The
  // two range ends show that INT64_MAX and INT64_MIN themselves still fit.
  const IntCase cases[] = {
      {"0", 0},
      {"10", 10},
      {"+10", 10},
      {"-10", -10},
      {"-0", 0},
      {"1_000", 1000},
      {"0x1F", 31},
      {"0xff", 255},
      {"-0x10", -16},
      {"0o17", 15},
      {"017", 15},
      {"0b101", 5},
      {"0b1_0000", 16},
      {"9223372036854775807", 9223372036854775807},
      {"-9223372036854775808", INT64_MIN},
      {"0x7FFFFFFFFFFFFFFF", 9223372036854775807},
      {"!!int 12", 12},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Wraps the text as a flow mapping, e.g. "Server: {InferTimeoutSeconds: 0x1F}", so only the
    // number's form varies.
    absl::StatusOr<RunConfig> got = DecodeRunConfig(std::string("Server: {InferTimeoutSeconds: ") + c.text + "}");
    ASSERT_TRUE(got.ok()) << got.status();
    EXPECT_EQ(got->Server.InferTimeoutSeconds, c.want);
  }
}

// `error` is matched as a substring. Some cases pin only the tail of the message, or only "line "
// where the exact position of a syntax error is not fixed.
struct ErrorCase {
  const char* name;
  const char* yaml;
  const char* error;
};

TEST(DecodeRunConfig, RejectsWhatDoesNotFit) {
  // Positions count from 1 and point at the offending value. In "  RunMode: {a: b}" the '{' is
  // column 12: two blanks, eight characters of "RunMode:", then one blank. Quoted and !!str-tagged
  // numbers are texts and are therefore rejected, and so is "10.0" even though it is whole.
  const ErrorCase cases[] = {
      {"top level text", "hello\n", "line 1, column 1: the top level must be a mapping, found text \"hello\""},
      {"top level list", "- a\n- b\n", "line 1, column 1: the top level must be a mapping, found a list"},
      {"text for a record", "Server: fast\n", "line 1, column 9: Server: expected a mapping, found text \"fast\""},
      {"list for a record", "Server: [1]\n", "line 1, column 9: Server: expected a mapping, found a list"},
      {"mapping for a text", "Server:\n  RunMode: {a: b}\n",
       "line 2, column 12: Server.RunMode: expected a text, found a mapping"},
      {"list for a text", "Server: {CloudInferService: [a]}", "Server.CloudInferService: expected a text, found a list"},
      {"word for a number", "Server:\n  InferTimeoutSeconds: ten\n",
       "line 2, column 24: Server.InferTimeoutSeconds: \"ten\" is not an integer"},
      {"mapping for a number", "Server: {InferTimeoutSeconds: {a: 1}}",
       "Server.InferTimeoutSeconds: expected an integer, found a mapping"},
      {"fraction", "Server: {InferTimeoutSeconds: 1.5}", "\"1.5\" is not an integer"},
      {"whole fraction", "Server: {InferTimeoutSeconds: 10.0}", "\"10.0\" is not an integer"},
      {"exponent", "Server: {InferTimeoutSeconds: 1e3}", "\"1e3\" is not an integer"},
      {"quoted number", "Server: {InferTimeoutSeconds: '10'}", "\"10\" is not an integer"},
      {"text tag", "Server: {InferTimeoutSeconds: !!str 10}", "\"10\" is not an integer"},
      {"empty quoted", "Server: {InferTimeoutSeconds: \"\"}", "\"\" is not an integer"},
      {"bad octal", "Server: {InferTimeoutSeconds: 08}", "\"08\" is not an integer"},
      {"prefix only", "Server: {InferTimeoutSeconds: 0x}", "\"0x\" is not an integer"},
      {"sign only", "Server: {InferTimeoutSeconds: '-'}", "\"-\" is not an integer"},
      {"boolean", "Server: {InferTimeoutSeconds: true}", "\"true\" is not an integer"},
      {"above the range", "Server: {InferTimeoutSeconds: 9223372036854775808}",
       "\"9223372036854775808\" is out of range for a 64-bit integer"},
      {"below the range", "Server: {InferTimeoutSeconds: -9223372036854775809}",
       "\"-9223372036854775809\" is out of range for a 64-bit integer"},
      {"far above the range", "Server: {InferTimeoutSeconds: 0x1_0000_0000_0000_0000}", "is out of range"},
      {"syntax", "Server: {RunMode: x\n", "line "},
      {"bad indentation", "Server:\n  RunMode: a\n Other: b\n", "line 3, column"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    absl::StatusOr<RunConfig> got = DecodeRunConfig(c.yaml);
    ASSERT_FALSE(got.ok());
    EXPECT_THAT(std::string(got.status().message()), HasSubstr(c.error));
  }
}

TEST(DecodeEnvsConfig, BooleanForms) {
  const char* kTrue[] = {"y", "Y", "yes", "Yes", "YES", "true", "True", "TRUE", "on", "On", "ON", "!!bool true"};
  const char* kFalse[] = {"n", "N", "no", "No", "NO", "false", "False", "FALSE", "off", "Off", "OFF"};
  for (bool want : {true, false}) {
    // The two arrays differ in length and hence in type, so a conditional cannot choose between
    // them directly; copying each into a vector gives both branches one type.
    for (const char* text : want ? std::vector<const char*>(std::begin(kTrue), std::end(kTrue))
                                 : std::vector<const char*>(std::begin(kFalse), std::end(kFalse))) {
      SCOPED_TRACE(text);
      absl::StatusOr<EnvsConfig> got =
          DecodeEnvsConfig(std::string("InferGateway:\n  Addr:\n    IsSecure: ") + text + "\n    Url: gw:443\n");
      ASSERT_TRUE(got.ok()) << got.status();
      EXPECT_EQ(got->InferGateway.Addr.IsSecure, want);
      EXPECT_EQ(got->InferGateway.Addr.Url, "gw:443");
    }
  }
}

TEST(DecodeEnvsConfig, StoresWhatFitsAndRejectsTheRest) {
  // Run-file keys in the environment file are ignored like any unknown key, and IsSecure stays
  // false when it is absent.
  absl::StatusOr<EnvsConfig> got = DecodeEnvsConfig("Server: {RunMode: debug}\nInferGateway: {Addr: {Url: 10.0.0.1:9000}}");
  ASSERT_TRUE(got.ok()) << got.status();
  EXPECT_EQ(got->InferGateway.Addr.Url, "10.0.0.1:9000");
  EXPECT_FALSE(got->InferGateway.Addr.IsSecure);

  // An empty file, a comment, a null record, a null endpoint and a null IsSecure each leave Addr
  // at its zero values.
  for (const char* yaml : {"", "# c\n", "InferGateway:\n", "InferGateway: {Addr: ~}", "InferGateway: {Addr: {IsSecure: }}"}) {
    SCOPED_TRACE(yaml);
    got = DecodeEnvsConfig(yaml);
    ASSERT_TRUE(got.ok()) << got.status();
    EXPECT_EQ(got->InferGateway.Addr.Url, "");
    EXPECT_FALSE(got->InferGateway.Addr.IsSecure);
  }

  // In "    IsSecure: maybe" the value starts at column 15: four blanks, nine characters of
  // "IsSecure:", then one blank. A quoted 'true' is a text, not a boolean.
  const ErrorCase cases[] = {
      {"text for a record", "InferGateway: gw\n", "line 1, column 15: InferGateway: expected a mapping, found text \"gw\""},
      {"text for the endpoint", "InferGateway: {Addr: gw}",
       "InferGateway.Addr: expected a mapping, found text \"gw\""},
      {"word for a boolean", "InferGateway:\n  Addr:\n    IsSecure: maybe\n",
       "line 3, column 15: InferGateway.Addr.IsSecure: \"maybe\" is not a boolean"},
      {"number for a boolean", "InferGateway: {Addr: {IsSecure: 1}}", "\"1\" is not a boolean"},
      {"mixed case", "InferGateway: {Addr: {IsSecure: tRUE}}", "\"tRUE\" is not a boolean"},
      {"quoted boolean", "InferGateway: {Addr: {IsSecure: 'true'}}", "\"true\" is not a boolean"},
      {"list for a boolean", "InferGateway: {Addr: {IsSecure: [true]}}",
       "InferGateway.Addr.IsSecure: expected a boolean, found a list"},
      {"mapping for a text", "InferGateway: {Addr: {Url: {host: h}}}",
       "InferGateway.Addr.Url: expected a text, found a mapping"},
      {"top level text", "gw:443", "the top level must be a mapping"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    got = DecodeEnvsConfig(c.yaml);
    ASSERT_FALSE(got.ok());
    EXPECT_THAT(std::string(got.status().message()), HasSubstr(c.error));
  }
}

TEST(ConfigText, WritesRecordsInBraces) {
  Config config;
  // Fields are separated by single blanks even when they are empty, so the two empty texts give
  // two blanks before the 0. Addr is a record of its own, which is why the environment side opens
  // three braces.
  EXPECT_EQ(ConfigText(config), "{{{  0}} {{{ false}}}}");
  config.RunConfig.Server.CloudInferService = "S";
  EXPECT_EQ(ConfigText(config), "{{{ S 0}} {{{ false}}}}");
  config.RunConfig.Server = {"debug", "/cloud_infer", -5};
  config.EnvsConfig.InferGateway.Addr.Url = "gw:443";
  config.EnvsConfig.InferGateway.Addr.IsSecure = true;
  EXPECT_EQ(ConfigText(config), "{{{debug /cloud_infer -5}} {{{gw:443 true}}}}");
}

// Entries as the loader logged them: level, message and source file name.
struct Logged {
  log::Level level;
  std::string message;
  std::string file;
  // Comparing all three parts lets ElementsAre check both the order and the content of the log.
  bool operator==(const Logged& o) const { return level == o.level && message == o.message && file == o.file; }
};
// Lets gmock print a Logged in a failing expectation.
std::ostream& operator<<(std::ostream& os, const Logged& l) {
  return os << log::LevelName(l.level) << " \"" << l.message << "\" " << l.file;
}

class RecordingFormatter : public log::Formatter {
 public:
  explicit RecordingFormatter(std::vector<Logged>* out) : out_(out) {}
  std::string Format(const log::Entry& entry) override {
    auto file = entry.fields.find("CODE_FILE");
    auto line = entry.fields.find("CODE_LINE");
    std::string name;
    // A name is taken only when the entry carries both a code file and a non-empty code line;
    // otherwise it stays empty, and any expectation of "config.cc" fails.
    if (file != entry.fields.end() && line != entry.fields.end() && !line->second.empty()) {
      // With no '/' in the path, rfind gives npos and npos + 1 wraps to 0, so a bare file name is
      // kept whole.
      name = file->second.substr(file->second.rfind('/') + 1);
    }
    out_->push_back({entry.level, entry.message, name});
    // The returned text is discarded by the output that Record installs.
    return "";
  }

 private:
  // Not owned; it points into the fixture's logged_, which TearDown stops being written to before
  // the fixture goes away.
  std::vector<Logged>* out_;
};

// Gives the loader real files in a temporary directory and makes the shared
// logger write console lines to standard error, whatever the machine.
class SetConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { UseConsole(); }
  void TearDown() override { UseConsole(); }

  static void UseConsole() {
    log::GetLogger().SetFormatter(std::make_unique<log::CustomFormatter>());
    log::GetLogger().SetOutput(log::WriteStderr);
  }

  // Records the shared logger's entries in logged_ instead of writing them.
  void Record() {
    log::GetLogger().SetFormatter(std::make_unique<RecordingFormatter>(&logged_));
    log::GetLogger().SetOutput([](std::string_view) {});
  }

  TempDir dir_;
  std::vector<Logged> logged_;
};

TEST_F(SetConfigTest, LoadsBothFilesAndReportsMissingSiteFile) {
  const std::string run = dir_.WriteFile(
      "config.yaml", "Server:\n  RunMode: Debug\n  CloudInferService: /cloud_infer\n  InferTimeoutSeconds: 30\n");
  const std::string envs = dir_.WriteFile("envs-config.yaml", "InferGateway:\n  Addr:\n    Url: gw:443\n    IsSecure: yes\n");
  // The site path names a file that is never created, so the error line is expected with its
  // stat-style message.
  const std::string site = dir_.path() + "/domain-name.yaml";
  Record();
  absl::StatusOr<Config> loaded = internal::SetConfig(run, site, envs);
  ASSERT_TRUE(loaded.ok()) << loaded.status();
  const Config& config = *loaded;

  EXPECT_EQ(config.RunConfig.Server.RunMode, "Debug");
  EXPECT_EQ(config.RunConfig.Server.CloudInferService, "/cloud_infer");
  EXPECT_EQ(config.RunConfig.Server.InferTimeoutSeconds, 30);
  EXPECT_EQ(config.EnvsConfig.InferGateway.Addr.Url, "gw:443");
  EXPECT_TRUE(config.EnvsConfig.InferGateway.Addr.IsSecure);
  EXPECT_THAT(logged_,
              ElementsAre(Logged{log::Level::kInfo, "Use config file " + run, "config.cc"},
                          Logged{log::Level::kError,
                                 "envs config not found, use default: stat " + site + ": no such file or directory",
                                 "config.cc"},
                          Logged{log::Level::kInfo, "{{{Debug /cloud_infer 30}} {{{gw:443 true}}}}", "config.cc"}));
}

TEST_F(SetConfigTest, SiteFileThatIsThereOrUnanswerableLogsNothing) {
  const std::string run = dir_.WriteFile("config.yaml", "Server:\n  CloudInferService: S\n");
  const std::string envs = dir_.WriteFile("envs-config.yaml", "# nothing set\n");
  const std::string file = dir_.WriteFile("domain-name.yaml", "");
  const std::string directory = dir_.path() + "/site.d";
  // The directory must really exist for the second site case to test what it claims.
  ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
  // An existing file, a directory, and a path below a regular file, where stat fails with "not a
  // directory" rather than "no such file". None of the three logs the error line.
  for (const std::string& site : {file, directory, file + "/below-a-file"}) {
    SCOPED_TRACE(site);
    logged_.clear();
    Record();
    EXPECT_TRUE(internal::SetConfig(run, site, envs).ok());
    EXPECT_THAT(logged_, ElementsAre(Logged{log::Level::kInfo, "Use config file " + run, "config.cc"},
                                     Logged{log::Level::kInfo, "{{{ S 0}} {{{ false}}}}", "config.cc"}));
  }
}

TEST_F(SetConfigTest, EachFileFillsOnlyItsOwnRecord) {
  // Each file holds only the other file's keys. Both are ignored as unknown, and the directory
  // passed as site exists, so no error line appears.
  const std::string run = dir_.WriteFile("config.yaml", "InferGateway: {Addr: {Url: from-run, IsSecure: true}}\n");
  const std::string envs = dir_.WriteFile("envs-config.yaml", "Server: {RunMode: debug, InferTimeoutSeconds: 9}\n");
  Record();
  absl::StatusOr<Config> config = internal::SetConfig(run, dir_.path(), envs);
  ASSERT_TRUE(config.ok()) << config.status();
  EXPECT_EQ(ConfigText(*config), "{{{  0}} {{{ false}}}}");
}

// A failure stops the loading: it is returned as the whole line that
// start-up logs at fatal level, and nothing after it is logged here.
TEST_F(SetConfigTest, FailuresAreReturnedAsTheFatalLine) {
  const std::string good_run = dir_.WriteFile("config.yaml", "Server: {CloudInferService: S}\n");
  const std::string bad_run = dir_.WriteFile("bad-run.yaml", "Server:\n  InferTimeoutSeconds: ten\n");
  const std::string good_envs = dir_.WriteFile("envs-config.yaml", "InferGateway: {Addr: {Url: gw}}\n");
  const std::string bad_envs = dir_.WriteFile("bad-envs.yaml", "InferGateway: {Addr: {IsSecure: maybe}}\n");
  const std::string missing = dir_.path() + "/missing.yaml";
  const std::string site = dir_.WriteFile("domain-name.yaml", "");
  struct FatalCase {
    std::string run, envs, line;
  };
  // A directory opens without error and fails only when read, so its message names "read" rather
  // than "open". In the bad environment file, 'm' of maybe is at column 33 of its single line.
  const FatalCase cases[] = {
      {missing, good_envs, "read config file fail: open " + missing + ": no such file or directory"},
      {dir_.path(), good_envs, "read config file fail: read " + dir_.path() + ": is a directory"},
      {bad_run, good_envs,
       "unmarshal config file fail: line 2, column 24: Server.InferTimeoutSeconds: \"ten\" is not an integer"},
      {good_run, missing, "read envs config file fail: open " + missing + ": no such file or directory"},
      {good_run, dir_.path(), "read envs config file fail: read " + dir_.path() + ": is a directory"},
      {good_run, bad_envs,
       "unmarshal envs config file fail: line 1, column 33: InferGateway.Addr.IsSecure: \"maybe\" is not a boolean"},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.line);
    logged_.clear();
    Record();
    const absl::StatusOr<Config> config = internal::SetConfig(c.run, site, c.envs);
    ASSERT_FALSE(config.ok());
    EXPECT_EQ(config.status().message(), c.line);
    // The site file exists and the failure stops loading before the final line, so only the first
    // line is logged.
    EXPECT_THAT(logged_, ElementsAre(Logged{log::Level::kInfo, "Use config file " + c.run, "config.cc"}));
  }
}

// The compiled-in paths: the environment configuration file is looked for in
// its folder (here a private, empty one), the site file where the robot has it.
TEST_F(SetConfigTest, SetConfigUsesFixedPaths) {
  if (!testing::CanUsePrivateEnvsConfig()) GTEST_SKIP() << "a private mount namespace needs root";
  // Removing the file inside the private folder makes the fixed-path open fail.
  ASSERT_TRUE(testing::WriteEnvsConfig(std::nullopt).ok());
  const std::string run = dir_.WriteFile("config.yaml", "");
  Record();
  absl::StatusOr<Config> config = SetConfig(run);
  EXPECT_EQ(config.status().message(),
            "read envs config file fail: open /opt/ros/humble/share/kestrun/conf/envs-config.yaml: no such file or "
            "directory");
  std::vector<Logged> want = {Logged{log::Level::kInfo, "Use config file " + run, "config.cc"}};
  struct stat st;
  // The site file is not inside the private folder, so whether the error line is expected depends
  // on the machine running the test.
  if (::stat(kSiteFilePath, &st) != 0) {
    want.push_back(Logged{log::Level::kError,
                          "envs config not found, use default: stat /opt/quorin/envs_config/domain-name.yaml: no "
                          "such file or directory",
                          "config.cc"});
  }
  EXPECT_EQ(logged_, want);

  logged_.clear();
  // 'gw:1' is quoted so it stays one text.
  ASSERT_TRUE(testing::WriteEnvsConfig("InferGateway: {Addr: {Url: 'gw:1', IsSecure: false}}\n").ok());
  config = SetConfig(run);
  ASSERT_TRUE(config.ok()) << config.status();
  EXPECT_EQ(config->EnvsConfig.InferGateway.Addr.Url, "gw:1");
}

}  // namespace
}  // namespace kestrun::conf
