// A helper program run as a separate process, so that tests exchange real
// DDS traffic with it over loopback instead of in-process delivery.
#ifndef KESTRUN_ROS_TESTING_PEER_PROCESS_H_
#define KESTRUN_ROS_TESTING_PEER_PROCESS_H_

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kestrun::ros::testing {

class PeerProcess {
 public:
  // Starts `program` with `args`; its standard input and output are pipes to
  // this object. The environment is inherited.
  PeerProcess(const std::string& program, const std::vector<std::string>& args);
  // Closes the peer's standard input (its signal to stop) and waits for it,
  // killing it if it does not end within a few seconds.
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // The next line of the peer's output without its newline; "" at its end.
  std::string ReadLine();
  // Stops the peer as the destructor does; returns its exit status, or -1.
  int Stop();

 private:
  pid_t pid_ = -1;
  int to_peer_ = -1;
  FILE* from_peer_ = nullptr;
};

}  // namespace kestrun::ros::testing

#endif  // KESTRUN_ROS_TESTING_PEER_PROCESS_H_
