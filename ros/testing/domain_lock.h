// A machine-wide lock on a DDS domain for tests.
#ifndef KESTRUN_ROS_TESTING_DOMAIN_LOCK_H_
#define KESTRUN_ROS_TESTING_DOMAIN_LOCK_H_

#include <cstdint>

namespace kestrun::ros::testing {

// Test runs of several build trees may share a machine, and tests pick fixed
// domain ids: a client of one run would reach the server of another. A test
// that offers or calls a service holds the lock of its domain meanwhile; the
// lock is an exclusive lock on a file under /tmp, so it ends with the process.
class DomainLock {
 public:
  // Blocks until the lock is free.
  explicit DomainLock(uint32_t domain);
  ~DomainLock();
  DomainLock(const DomainLock&) = delete;
  DomainLock& operator=(const DomainLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace kestrun::ros::testing

#endif  // KESTRUN_ROS_TESTING_DOMAIN_LOCK_H_
