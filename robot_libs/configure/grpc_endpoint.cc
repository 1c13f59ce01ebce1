#include "robot_libs/configure/grpc_endpoint.h"

#include <algorithm>
#include <chrono>

#include "absl/status/status.h"
#include "grpc/grpc.h"
#include "grpcpp/support/channel_arguments.h"
#include "robot_libs/base/status_macros.h"
#include "robot_libs/configure/channel.h"

namespace kestrun::configure {
namespace {

// Keep-alive of channels made by GetGrpcConnectionWithKeepalive. Pings more
// often than every 10 s are not allowed: servers count them as abuse and drop
// the connection, so the requested 5 s is raised to that floor.
constexpr absl::Duration kKeepaliveTime = absl::Seconds(5);
constexpr absl::Duration kMinKeepaliveTime = absl::Seconds(10);
constexpr absl::Duration kKeepaliveTimeout = absl::Seconds(1);

absl::Status Wrap(const char* prefix, const absl::Status& cause) {
  return absl::Status(cause.code(), std::string(prefix) + std::string(cause.message()));
}

absl::StatusOr<std::shared_ptr<grpc::ChannelCredentials>> Credentials(const GrpcEndpoint& endpoint,
                                                                      const std::string& ca_bundle_path) {
  auto creds = TransportCredentials(endpoint.IsSecure, ca_bundle_path);
  if (!creds.ok()) return Wrap("unable to load ca-certificates: ", creds.status());
  return creds;
}

int Millis(absl::Duration d) { return static_cast<int>(absl::ToInt64Milliseconds(d)); }

}  // namespace

namespace internal {

absl::StatusOr<std::shared_ptr<grpc::Channel>> GetGrpcConnection(const GrpcEndpoint& endpoint,
                                                                 const std::string& ca_bundle_path) {
  KESTRUN_ASSIGN_OR_RETURN(auto creds, Credentials(endpoint, ca_bundle_path));
  auto channel = NewLazyChannel(endpoint.Url, creds, grpc::ChannelArguments());
  if (!channel.ok()) return Wrap("failed to dial gRPC server: ", channel.status());
  return channel;
}

absl::StatusOr<std::shared_ptr<grpc::Channel>> GetGrpcConnectionWithKeepalive(const GrpcEndpoint& endpoint,
                                                                              const std::string& ca_bundle_path,
                                                                              absl::Duration connect_timeout) {
  KESTRUN_ASSIGN_OR_RETURN(auto creds, Credentials(endpoint, ca_bundle_path));

  grpc::ChannelArguments args;
  args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, Millis(std::max(kKeepaliveTime, kMinKeepaliveTime)));
  args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, Millis(kKeepaliveTimeout));
  args.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
  // Without this the library stops pinging after two pings with no data in
  // between, so an idle channel would stop noticing a dead connection.
  args.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
  auto channel = NewLazyChannel(endpoint.Url, creds, args);
  if (!channel.ok()) return Wrap("failed to dial gRPC server: ", channel.status());

  // absl::Time saturates instead of overflowing; an infinite deadline comes
  // out with the largest seconds value, which gRPC reads as "never".
  const timespec deadline = absl::ToTimespec(absl::Now() + connect_timeout);
  const gpr_timespec grpc_deadline{static_cast<int64_t>(deadline.tv_sec), static_cast<int32_t>(deadline.tv_nsec),
                                   GPR_CLOCK_REALTIME};
  if (!(*channel)->WaitForConnected(grpc_deadline)) {
    return absl::DeadlineExceededError("failed to dial gRPC server: context deadline exceeded");
  }
  return channel;
}

}  // namespace internal

absl::StatusOr<std::shared_ptr<grpc::Channel>> GrpcEndpoint::GetGrpcConnection() const {
  return internal::GetGrpcConnection(*this, kSystemCaBundle);
}

absl::StatusOr<std::shared_ptr<grpc::Channel>> GrpcEndpoint::GetGrpcConnectionWithKeepalive(
    absl::Duration connect_timeout) const {
  return internal::GetGrpcConnectionWithKeepalive(*this, kSystemCaBundle, connect_timeout);
}

}  // namespace kestrun::configure
