#include "robot_libs/configure/channel.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <string_view>

#include "absl/status/status.h"
#include "grpc/grpc.h"
#include "grpcpp/create_channel.h"
#include "grpcpp/security/credentials.h"
#include "robot_libs/base/file.h"
#include "robot_libs/base/status_macros.h"

namespace kestrun::configure {
namespace {

bool ParsesAsCertificate(std::string_view pem_block) {
  BIO* bio = BIO_new_mem_buf(pem_block.data(), static_cast<int>(pem_block.size()));
  if (bio == nullptr) return false;
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  // Failures leave entries on this thread's OpenSSL error queue, where a later
  // unrelated OpenSSL call (gRPC's handshakes among them) would find them.
  ERR_clear_error();
  if (cert == nullptr) return false;
  X509_free(cert);
  return true;
}

}  // namespace

absl::StatusOr<std::string> LoadRootCertificates(const std::string& path) {
  KESTRUN_ASSIGN_OR_RETURN(auto data, base::ReadWholeFile(path));

  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  const std::string_view text = data;
  std::string roots;
  size_t pos = 0;
  while (true) {
    const size_t begin = text.find(kBegin, pos);
    if (begin == std::string_view::npos) break;
    const size_t end = text.find(kEnd, begin + kBegin.size());
    if (end == std::string_view::npos) break;
    const std::string_view block = text.substr(begin, end + kEnd.size() - begin);
    pos = end + kEnd.size();
    // PEM blocks of a single certificate are far below INT_MAX bytes; a block
    // that is not is no certificate.
    if (block.size() > (1u << 30) || !ParsesAsCertificate(block)) continue;
    roots.append(block);
    roots.push_back('\n');
  }
  if (roots.empty()) return absl::InvalidArgumentError("no certificate could be read from " + path);
  return roots;
}

absl::StatusOr<std::shared_ptr<grpc::ChannelCredentials>> NewTlsCredentials(const std::string& path) {
  KESTRUN_ASSIGN_OR_RETURN(auto roots, LoadRootCertificates(path));
  grpc::SslCredentialsOptions options;
  options.pem_root_certs = std::move(roots);
  std::shared_ptr<grpc::ChannelCredentials> creds = grpc::SslCredentials(options);
  if (creds == nullptr) return absl::InternalError("TLS credentials could not be created from " + path);
  return creds;
}

absl::StatusOr<std::shared_ptr<grpc::ChannelCredentials>> TransportCredentials(bool is_secure,
                                                                                const std::string& ca_bundle_path) {
  if (is_secure) return NewTlsCredentials(ca_bundle_path);
  return grpc::InsecureChannelCredentials();
}

grpc::ChannelArguments KeepaliveArguments(absl::Duration time, absl::Duration timeout) {
  grpc::ChannelArguments args;
  args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, static_cast<int>(absl::ToInt64Milliseconds(time)));
  args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, static_cast<int>(absl::ToInt64Milliseconds(timeout)));
  args.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
  args.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
  return args;
}

absl::StatusOr<std::shared_ptr<grpc::Channel>> NewLazyChannel(const std::string& target,
                                                              const std::shared_ptr<grpc::ChannelCredentials>& creds,
                                                              const grpc::ChannelArguments& args) {
  std::shared_ptr<grpc::Channel> channel = grpc::CreateCustomChannel(target, creds, args);
  // For a target or arguments that it refuses, gRPC returns a channel that
  // has failed from the start; a usable channel starts idle and stays so
  // until first use.
  const grpc_connectivity_state state =
      channel == nullptr ? GRPC_CHANNEL_SHUTDOWN : channel->GetState(/*try_to_connect=*/false);
  if (state == GRPC_CHANNEL_TRANSIENT_FAILURE || state == GRPC_CHANNEL_SHUTDOWN) {
    return absl::InvalidArgumentError("the target uri is not valid: " + target);
  }
  return channel;
}

}  // namespace kestrun::configure
