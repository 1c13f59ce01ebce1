#include "grpc_client/infer_gateway.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "grpc/grpc.h"
#include "grpcpp/support/channel_arguments.h"
#include "robot_libs/configure/channel.h"
#include "robot_libs/log/log.h"

namespace kestrun::grpc_client {
namespace {

// Keep-alive of the gateway channel: ping after 10 s without activity, give
// the answer 5 s, and ping also while no call is active, so a dead connection
// is noticed before the next request needs it.
constexpr int kKeepaliveTimeMs = 10000;
constexpr int kKeepaliveTimeoutMs = 5000;

std::atomic<infer_gateway::InferenceService::StubInterface*> current_client{nullptr};

// Every client ever installed. The process-wide client is never closed, and
// keeping the replaced ones means no pointer from GetInferenceClient dangles.
void Install(std::unique_ptr<infer_gateway::InferenceService::StubInterface> client) {
  static std::mutex mu;
  static auto* clients = new std::vector<std::unique_ptr<infer_gateway::InferenceService::StubInterface>>();
  std::lock_guard<std::mutex> lock(mu);
  current_client.store(client.get(), std::memory_order_release);
  clients->push_back(std::move(client));
}

}  // namespace

infer_gateway::InferenceService::StubInterface* GetInferenceClient() {
  return current_client.load(std::memory_order_acquire);
}

namespace internal {

absl::Status SetupInferGateway(const configure::GrpcEndpoint& endpoint, const std::string& ca_bundle_path) {
  auto creds = configure::TransportCredentials(endpoint.IsSecure, ca_bundle_path);
  if (!creds.ok()) {
    log::Errorf("[Kestrun] load TLS cert err: %v", creds.status());
    return creds.status();
  }

  grpc::ChannelArguments args;
  args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, kKeepaliveTimeMs);
  args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, kKeepaliveTimeoutMs);
  args.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
  // Without this the library stops pinging after two pings with no data in
  // between, so an idle channel would stop noticing a dead connection.
  args.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
  auto channel = configure::NewLazyChannel(endpoint.Url, *creds, args);
  if (!channel.ok()) {
    log::Errorf("[Kestrun] connect infer_gateway err: %v", channel.status());
    return channel.status();
  }

  Install(infer_gateway::InferenceService::NewStub(*channel));
  return absl::OkStatus();
}

}  // namespace internal
}  // namespace kestrun::grpc_client
