// Transport credentials and channel creation shared by the project's gRPC clients.
#ifndef KESTRUN_ROBOT_LIBS_CONFIGURE_CHANNEL_H_
#define KESTRUN_ROBOT_LIBS_CONFIGURE_CHANNEL_H_

#include <memory>
#include <string>

#include "absl/status/statusor.h"
#include "absl/time/time.h"
#include "grpcpp/channel.h"
#include "grpcpp/security/credentials.h"
#include "grpcpp/support/channel_arguments.h"

namespace kestrun::configure {

// The system's bundle of trusted root certificates.
inline constexpr char kSystemCaBundle[] = "/etc/ssl/certs/ca-certificates.crt";

// Reads the PEM file at `path` and returns its "CERTIFICATE" blocks that hold a
// parseable X.509 certificate, joined as PEM text. Other blocks and text around
// them are skipped. An error when the file cannot be read or holds no such
// certificate.
//
// The check is ours because gRPC accepts any text as root certificates and
// only fails later, at each handshake; it also stops reading roots at the
// first block it cannot parse, so it is handed only the good ones.
absl::StatusOr<std::string> LoadRootCertificates(const std::string& path);

// TLS credentials that verify the server against the certificates of the
// bundle at `path` and against the host name of the channel's target.
absl::StatusOr<std::shared_ptr<grpc::ChannelCredentials>> NewTlsCredentials(const std::string& path);

// TLS credentials from the bundle at `ca_bundle_path` when `is_secure`,
// plain unencrypted transport otherwise (the bundle is then not read).
absl::StatusOr<std::shared_ptr<grpc::ChannelCredentials>> TransportCredentials(bool is_secure,
                                                                                const std::string& ca_bundle_path);

// A channel to `target` (given to gRPC unchanged) that connects in the
// background: the call does not wait for a connection. An error when gRPC
// refuses the target or the arguments; gRPC then hands out a channel that can
// never work, which is turned into an error here rather than into failed calls
// later.
absl::StatusOr<std::shared_ptr<grpc::Channel>> NewLazyChannel(const std::string& target,
                                                              const std::shared_ptr<grpc::ChannelCredentials>& creds,
                                                              const grpc::ChannelArguments& args);

// Channel arguments for client keep-alive: a ping after `time` without
// activity, `timeout` for its answer, and pings also while no call is active,
// however long the channel stays idle (without the last, gRPC stops pinging
// after two pings with no data in between, and an idle channel would stop
// noticing a dead connection).
grpc::ChannelArguments KeepaliveArguments(absl::Duration time, absl::Duration timeout);

}  // namespace kestrun::configure

#endif  // KESTRUN_ROBOT_LIBS_CONFIGURE_CHANNEL_H_
