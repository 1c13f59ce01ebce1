#include "ros/testing/domain_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kestrun::ros::testing {

DomainLock::DomainLock(uint32_t domain) {
  const std::string path = "/tmp/kestrun-test-dds-domain-" + std::to_string(domain) + ".lock";
  fd_ = ::open(path.c_str(), O_CREAT | O_RDONLY | O_CLOEXEC, 0666);
  // Without the file the test goes on unguarded rather than not at all.
  if (fd_ < 0) return;
  while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

DomainLock::~DomainLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace kestrun::ros::testing
