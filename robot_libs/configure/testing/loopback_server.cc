#include "robot_libs/configure/testing/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "grpcpp/server_builder.h"

namespace kestrun::configure::testing {

std::shared_ptr<grpc::ServerCredentials> TlsServerCredentials(const TestPki& pki) {
  grpc::SslServerCredentialsOptions options;
  options.pem_key_cert_pairs.push_back({pki.server_key_pem, pki.server_cert_pem});
  return grpc::SslServerCredentials(options);
}

LoopbackServer::LoopbackServer(const std::vector<grpc::Service*>& services,
                               std::shared_ptr<grpc::ServerCredentials> creds) {
  grpc::ServerBuilder builder;
  // Port 0 lets the system pick a port. gRPC writes the chosen port into port_ when the server
  // starts, and port_ stays 0 if binding failed.
  builder.AddListeningPort("127.0.0.1:0", std::move(creds), &port_);
  for (grpc::Service* service : services) builder.RegisterService(service);
  // gRPC refuses to start a server that has nothing to serve.
  if (services.empty()) builder.RegisterCallbackGenericService(&unimplemented_);
  server_ = builder.BuildAndStart();
  if (server_ == nullptr || port_ == 0) {
    std::fprintf(stderr, "loopback server: could not start\n");
    std::abort();
  }
}

LoopbackServer::~LoopbackServer() {
  // Handlers still running get cancelled calls instead of being waited for.
  server_->Shutdown(std::chrono::system_clock::now());
  // Returns only after shutdown completes, so the server is fully stopped before unimplemented_
  // and the other members are destroyed.
  server_->Wait();
}

LoopbackSocket BindLoopback(bool listen) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The conditions run in order and stop at the first failure. listen is called only when
  // requested. getsockname overwrites addr to learn the port chosen for port 0.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || (listen && ::listen(fd, 8) != 0) ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    std::fprintf(stderr, "loopback socket: could not bind%s\n", listen ? " and listen" : "");
    std::abort();
  }
  // sin_port is in network byte order, so it is converted before being returned.
  return {fd, ntohs(addr.sin_port)};
}

RefusingAddress::RefusingAddress() {
  const LoopbackSocket socket = BindLoopback(/*listen=*/false);
  fd_ = socket.fd;
  port_ = socket.port;
}

RefusingAddress::~RefusingAddress() { ::close(fd_); }

}  // namespace kestrun::configure::testing
