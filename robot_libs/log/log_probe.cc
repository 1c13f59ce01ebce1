// Logs a fixed sequence of entries through the shared logger and ends with a
// fatal entry, as the node does. Standard output names this file and the line
// of each logging call, so a test can check the location fields.
#include <cstdio>

#include "robot_libs/log/log.h"

int main() {
  namespace log = kestrun::log;
  std::printf("%s\n", __FILE__);
  std::fflush(stdout);
  log::Infof("Use config file %s", "conf/x.yaml"); std::printf("%d\n", __LINE__);
  log::Errorf("count %d of %v", 3, "parts"); std::printf("%d\n", __LINE__);
  log::Debugf("below the threshold");
  log::Infoln("joined", 7, true); std::printf("%d\n", __LINE__);
  log::GetLogger().Log(log::Level::kWarning, "with fields", {{"code.file", "gen.cc"}, {"request-id", "7"}, {"_name", "n"}});
  std::fflush(stdout);
  log::Fatalf("bye %d", 1);
}
