// An in-process gRPC server on the loopback interface for tests.
#ifndef KESTRUN_ROBOT_LIBS_CONFIGURE_TESTING_LOOPBACK_SERVER_H_
#define KESTRUN_ROBOT_LIBS_CONFIGURE_TESTING_LOOPBACK_SERVER_H_

#include <memory>
#include <string>
#include <vector>

#include "grpcpp/generic/async_generic_service.h"
#include "grpcpp/security/server_credentials.h"
#include "grpcpp/server.h"
#include "robot_libs/configure/testing/test_pki.h"

namespace kestrun::configure::testing {

// TLS server credentials presenting the PKI's server certificate.
std::shared_ptr<grpc::ServerCredentials> TlsServerCredentials(const TestPki& pki);

// A started server on 127.0.0.1 with a port chosen by the system. Shut down
// (without waiting for handlers that are still running) when destroyed.
// Without services it answers every call with "unimplemented".
class LoopbackServer {
 public:
  LoopbackServer(const std::vector<grpc::Service*>& services, std::shared_ptr<grpc::ServerCredentials> creds);
  ~LoopbackServer();

  int port() const { return port_; }
  // "127.0.0.1:<port>"
  std::string target() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  grpc::CallbackGenericService unimplemented_;
  std::unique_ptr<grpc::Server> server_;
  int port_ = 0;
};

// A TCP socket bound to 127.0.0.1 on a port chosen by the system, listening
// when `listen` is true. Aborts the test program when that fails.
struct LoopbackSocket {
  int fd;
  int port;
};
LoopbackSocket BindLoopback(bool listen);

// A loopback address on which nothing accepts connections: the port is bound
// (so that no one else takes it while the object lives) but not listening,
// so every connection attempt is refused at once.
class RefusingAddress {
 public:
  RefusingAddress();
  ~RefusingAddress();
  std::string target() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace kestrun::configure::testing

#endif  // KESTRUN_ROBOT_LIBS_CONFIGURE_TESTING_LOOPBACK_SERVER_H_
