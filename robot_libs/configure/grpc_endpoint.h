// The shared gRPC endpoint record of the robot libraries.
#ifndef KESTRUN_ROBOT_LIBS_CONFIGURE_GRPC_ENDPOINT_H_
#define KESTRUN_ROBOT_LIBS_CONFIGURE_GRPC_ENDPOINT_H_

#include <memory>
#include <string>

#include "absl/status/statusor.h"
#include "absl/time/time.h"
#include "grpcpp/channel.h"

namespace kestrun::configure {

// How long GetGrpcConnectionWithKeepalive waits for a connection unless told
// otherwise: long enough for several connection attempts with gRPC's reconnect
// back-off, short enough that a caller with an unreachable server gets an
// error instead of hanging. Pass absl::InfiniteDuration() to wait for good.
inline constexpr absl::Duration kDefaultConnectTimeout = absl::Seconds(20);

struct GrpcEndpoint {
  std::string Url;        // gRPC target, given to the channel unchanged
  bool IsSecure = false;  // true: TLS against the system CA bundle

  // A new channel to Url without waiting for a connection. Errors: "unable to
  // load ca-certificates: ..." (TLS only) and "failed to dial gRPC server: ...",
  // each keeping the code of its cause.
  absl::StatusOr<std::shared_ptr<grpc::Channel>> GetGrpcConnection() const;

  // A new channel to Url with keep-alive pings, returned only once it is
  // connected. Waiting longer than `connect_timeout` is the error "failed to
  // dial gRPC server: context deadline exceeded" (code DeadlineExceeded).
  absl::StatusOr<std::shared_ptr<grpc::Channel>> GetGrpcConnectionWithKeepalive(
      absl::Duration connect_timeout = kDefaultConnectTimeout) const;
};

namespace internal {

// The two operations above with the CA bundle read from `ca_bundle_path`.
absl::StatusOr<std::shared_ptr<grpc::Channel>> GetGrpcConnection(const GrpcEndpoint& endpoint,
                                                                 const std::string& ca_bundle_path);
absl::StatusOr<std::shared_ptr<grpc::Channel>> GetGrpcConnectionWithKeepalive(const GrpcEndpoint& endpoint,
                                                                              const std::string& ca_bundle_path,
                                                                              absl::Duration connect_timeout);

}  // namespace internal
}  // namespace kestrun::configure

#endif  // KESTRUN_ROBOT_LIBS_CONFIGURE_GRPC_ENDPOINT_H_
