// Reading the console log format back in tests of whole processes.
#ifndef KESTRUN_ROBOT_LIBS_LOG_CONSOLE_LINES_H_
#define KESTRUN_ROBOT_LIBS_LOG_CONSOLE_LINES_H_

#include <string>
#include <vector>

namespace kestrun::log::testing {

// One line of the console log format: "<time> <counter> [<LEVEL>] <message>"
// and, when the entry carried its location, " <file>:<line>".
struct ConsoleLine {
  std::string time;
  long long counter = 0;
  std::string level;
  std::string message;
  std::string file;  // "" without location
  int line = 0;
};

// The lines of `text` that have the console log format, in order; other
// lines (what libraries write to standard error themselves) are left out.
std::vector<ConsoleLine> ParseConsoleLines(const std::string& text);

}  // namespace kestrun::log::testing

#endif  // KESTRUN_ROBOT_LIBS_LOG_CONSOLE_LINES_H_
