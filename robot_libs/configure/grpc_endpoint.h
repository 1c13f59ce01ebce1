// The shared gRPC endpoint record of the robot libraries.
#ifndef KESTRUN_ROBOT_LIBS_CONFIGURE_GRPC_ENDPOINT_H_
#define KESTRUN_ROBOT_LIBS_CONFIGURE_GRPC_ENDPOINT_H_

#include <memory>
#include <string>

#include "absl/status/statusor.h"
#include "grpcpp/channel.h"

namespace kestrun::configure {

struct GrpcEndpoint {
  std::string Url;        // gRPC target, given to the channel unchanged
  bool IsSecure = false;  // true: TLS against the system CA bundle

  // A new channel to Url without waiting for a connection.
  absl::StatusOr<std::shared_ptr<grpc::Channel>> GetGrpcConnection() const;
  // A new channel to Url, returned only once it is connected.
  absl::StatusOr<std::shared_ptr<grpc::Channel>> GetGrpcConnectionWithKeepalive() const;
};

}  // namespace kestrun::configure

#endif  // KESTRUN_ROBOT_LIBS_CONFIGURE_GRPC_ENDPOINT_H_
