/*
 * Reads captured standard error back into ConsoleLine records, using one regex that must match a
 * whole line. Lines that do not match are skipped, and the rest are returned in input order.
 */
#include "robot_libs/log/console_lines.h"

#include <regex>

#include "robot_libs/base/testing/process.h"

namespace kestrun::log::testing {

std::vector<ConsoleLine> ParseConsoleLines(const std::string& text) {
  // The groups are the time with an optional 1 to 9 digit fraction, a signed counter, the level, a
  // lazy message, and an optional trailing " file:line". The message is lazy so that a final "
  // path:digits" goes to the location groups.
  static const std::regex kLine(
      R"(^([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(?:\.[0-9]{1,9})?) (-?[0-9]+) \[([A-Z]+)\] )"
      R"((.*?)(?: (\S+):([0-9]+))?$)");
  std::vector<ConsoleLine> lines;
  for (const std::string& l : base::testing::SplitLines(text)) {
    std::smatch m;
    if (!std::regex_match(l, m, kLine)) continue;
    ConsoleLine line;
    line.time = m[1];
    line.counter = std::stoll(m[2]);
    line.level = m[3];
    line.message = m[4];
    // Without a location, file stays empty and line stays 0.
    if (m[5].matched) {
      line.file = m[5];
      line.line = std::stoi(m[6]);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace kestrun::log::testing
