// An HTTP/2 server for tests that takes each call in and then disowns it: it
// answers with a GOAWAY frame whose last processed stream is 0 and closes the
// connection, as a server or proxy in front of the gateway may when it drops
// calls that it had accepted. Counts the calls (streams) that reached it.
//
// Such a GOAWAY tells a gRPC client that the server never processed the call,
// which lets the client library send the call again on its own. This server
// shows whether a client does so.
#ifndef KESTRUN_GRPC_CLIENT_TESTING_GOAWAY_GATEWAY_H_
#define KESTRUN_GRPC_CLIENT_TESTING_GOAWAY_GATEWAY_H_

#include <atomic>
#include <string>
#include <thread>

namespace kestrun::grpc_client::testing {

class GoawayGateway {
 public:
  // Listens on 127.0.0.1 with a port chosen by the system.
  GoawayGateway();
  ~GoawayGateway();
  GoawayGateway(const GoawayGateway&) = delete;
  GoawayGateway& operator=(const GoawayGateway&) = delete;

  // "127.0.0.1:<port>"
  std::string target() const { return "127.0.0.1:" + std::to_string(port_); }
  // The streams (calls) received so far.
  int streams() const { return streams_.load(); }

 private:
  void Serve();
  // Answers the frames of one connection until it closes or the server stops.
  void ServeConnection(int fd);

  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<int> streams_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace kestrun::grpc_client::testing

#endif  // KESTRUN_GRPC_CLIENT_TESTING_GOAWAY_GATEWAY_H_
