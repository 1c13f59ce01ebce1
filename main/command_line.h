// The node's command line: one option, -c, with the usual single-dash or
// double-dash spellings and "=value" or separate-argument values.
#ifndef KESTRUN_MAIN_COMMAND_LINE_H_
#define KESTRUN_MAIN_COMMAND_LINE_H_

#include <cstddef>
#include <string>
#include <vector>

namespace kestrun::node {

inline constexpr char kConfigOption[] = "c";
inline constexpr char kDefaultConfigPath[] = "./conf/config.yaml";
inline constexpr char kConfigOptionHelp[] = "config file path";

struct CommandLine {
  enum class Outcome {
    kRun,    // go on with config_path
    kHelp,   // usage requested: print `message`, exit status 0
    kError,  // print `message`, exit status 2
  };
  Outcome outcome = Outcome::kRun;
  std::string config_path = kDefaultConfigPath;
  // What goes to standard error for kHelp and kError (error line, then usage).
  std::string message;
};

// The usage text for the program path as invoked.
std::string Usage(const std::string& program);

// Parses the arguments after the program name. Parsing stops at the first
// argument that is not an option (or is a lone "-") and after "--".
CommandLine ParseCommandLine(const std::string& program, const std::vector<std::string>& args);

}  // namespace kestrun::node

#endif  // KESTRUN_MAIN_COMMAND_LINE_H_
