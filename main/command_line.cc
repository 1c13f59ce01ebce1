/*
 * Turns the arguments after the program name into a CommandLine. ParseCommandLine walks them left
 * to right and keeps the last value given to the one known option. It returns early with a help
 * outcome, or with an error outcome built by Fail, and Usage supplies the text for both.
 */
#include "main/command_line.h"

#include "robot_libs/log/format.h"

namespace kestrun::node {
namespace {

// Uses the logger's quoting, so the default path prints in double quotes, as the usage test
// expects.
std::string Quoted(const std::string& text) {
  std::string out;
  log::AppendQuotedText(out, text);
  return out;
}

// The error line comes first, then a newline and the full usage text; main prints this and exits
// with status 2.
CommandLine Fail(const std::string& program, const std::string& error) {
  CommandLine result;
  result.outcome = CommandLine::Outcome::kError;
  result.message = error + "\n" + Usage(program);
  return result;
}

}  // namespace

std::string Usage(const std::string& program) {
  return "Usage of " + program + ":\n" + "  -" + kConfigOption + " string\n" + "    \t" + kConfigOptionHelp +
         " (default " + Quoted(kDefaultConfigPath) + ")\n";
}

CommandLine ParseCommandLine(const std::string& program, const std::vector<std::string>& args) {
  CommandLine result;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-", an empty string or any argument not starting with a dash ends parsing, and
    // everything after it is left unread.
    if (arg.size() < 2 || arg[0] != '-') break;
    size_t dashes = 1;
    if (arg[1] == '-') {
      if (arg.size() == 2) break;  // "--" ends the options
      dashes = 2;
    }
    std::string name = arg.substr(dashes);
    // Rejects a third leading dash and a name that starts with '=': "---c" and "-=c" both fail
    // here.
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return Fail(program, "bad flag syntax: " + arg);
    }
    bool has_value = false;
    std::string value;
    // Splits at the first '=' only, so "-c=x=y" gives the name "c" and the value "x=y", and "-c="
    // gives an empty path.
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      has_value = true;
    }
    if (name != kConfigOption) {
      // Help is recognised only after the '=' split, so "-help=1" still asks for help, and it wins
      // even after a valid -c.
      if (name == "h" || name == "help") {
        result.outcome = CommandLine::Outcome::kHelp;
        result.message = Usage(program);
        return result;
      }
      return Fail(program, "flag provided but not defined: -" + name);
    }
    if (!has_value) {
      if (i + 1 == args.size()) return Fail(program, "flag needs an argument: -" + name);
      // Takes the next argument as the value even when it starts with a dash, so "-c -x" sets the
      // path to "-x".
      value = args[++i];
    }
    result.config_path = value;
  }
  return result;
}

}  // namespace kestrun::node
