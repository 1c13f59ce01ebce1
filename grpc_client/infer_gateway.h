// The node's client of the inference gateway: one channel, one stub.
#ifndef KESTRUN_GRPC_CLIENT_INFER_GATEWAY_H_
#define KESTRUN_GRPC_CLIENT_INFER_GATEWAY_H_

#include <memory>
#include <string>

#include "absl/status/status.h"
#include "cloud/infer_gateway.grpc.pb.h"
#include "grpcpp/impl/codegen/channel_interface.h"
#include "robot_libs/configure/grpc_endpoint.h"

namespace kestrun::grpc_client {

// Opens the channel to the gateway at `endpoint` (the configured
// InferGateway.Addr) and makes its client the process-wide one. The
// channel connects in the background, so an unreachable gateway is no error
// here; it only makes calls fail. Errors (logged here as well): the CA bundle
// cannot be used (TLS only), or gRPC refuses the target.
absl::Status SetupInferGateway(const configure::GrpcEndpoint& endpoint);

// A gateway client on `channel`. It calls the gateway like the generated
// stub, but an answer that cannot be decoded (bytes that are no
// InferResponse, or a text field that is not valid UTF-8) fails the call
// with code Internal and "grpc: failed to unmarshal the received message:
// <reason>", where the generated stub would report a missing message.
std::unique_ptr<infer_gateway::InferenceService::StubInterface> NewInferenceClient(
    const std::shared_ptr<grpc::ChannelInterface>& channel);

// The process-wide gateway client; null until SetupInferGateway has
// succeeded. Once set it stays valid for the life of the process.
infer_gateway::InferenceService::StubInterface* GetInferenceClient();

namespace internal {

// SetupInferGateway for a given endpoint, with the CA bundle read from
// `ca_bundle_path`. A later successful call installs a new process-wide
// client; earlier ones stay valid, so a pointer once handed out never dangles.
absl::Status SetupInferGateway(const configure::GrpcEndpoint& endpoint, const std::string& ca_bundle_path);

}  // namespace internal
}  // namespace kestrun::grpc_client

#endif  // KESTRUN_GRPC_CLIENT_INFER_GATEWAY_H_
