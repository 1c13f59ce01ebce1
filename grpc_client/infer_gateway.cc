#include "grpc_client/infer_gateway.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "google/protobuf/stubs/logging.h"
#include "google/protobuf/unknown_field_set.h"
#include "grpc/grpc.h"
#include "grpcpp/impl/codegen/client_unary_call.h"
#include "grpcpp/impl/codegen/rpc_method.h"
#include "grpcpp/support/byte_buffer.h"
#include "grpcpp/support/channel_arguments.h"
#include "robot_libs/configure/channel.h"
#include "robot_libs/log/log.h"

namespace kestrun::grpc_client {
namespace {

// Keep-alive of the gateway channel: ping after 10 s without activity, give
// the answer 5 s, and ping also while no call is active, so a dead connection
// is noticed before the next request needs it.
constexpr absl::Duration kKeepaliveTime = absl::Seconds(10);
constexpr absl::Duration kKeepaliveTimeout = absl::Seconds(5);

constexpr char kInferMethod[] = "/infer_gateway.InferenceService/Infer";

// The reason an answer could not be decoded, in the words peers use.
std::string UndecodableReason(const std::string& bytes) {
  // Anything that is well-formed on the wire parses as unknown fields, so
  // what failed the typed decoding was a text field holding invalid UTF-8.
  ::google::protobuf::UnknownFieldSet fields;
  if (fields.ParseFromString(bytes)) return "string field contains invalid UTF-8";
  return "proto: cannot parse invalid wire-format data";
}

grpc::Status DecodeAnswer(const grpc::ByteBuffer& buffer, infer_gateway::InferResponse* answer) {
  std::vector<grpc::Slice> slices;
  std::string bytes;
  if (buffer.Valid() && buffer.Dump(&slices).ok()) {
    for (const grpc::Slice& slice : slices) bytes.append(reinterpret_cast<const char*>(slice.begin()), slice.size());
  }
  {
    // The library would also write its own complaint to standard error;
    // the error is reported as the call's result instead.
    ::google::protobuf::LogSilencer silence;
    if (answer->ParseFromString(bytes)) return grpc::Status::OK;
  }
  answer->Clear();
  return grpc::Status(grpc::StatusCode::INTERNAL,
                      "grpc: failed to unmarshal the received message: " + UndecodableReason(bytes));
}

// The generated stub for everything but the blocking Infer, which receives
// the answer's bytes and decodes them here, so that an undecodable answer is
// an error of its own. (The generated stub cannot be extended: it is final.)
class InferenceClient final : public infer_gateway::InferenceService::StubInterface {
 public:
  explicit InferenceClient(const std::shared_ptr<grpc::ChannelInterface>& channel)
      : channel_(channel),
        infer_(kInferMethod, grpc::internal::RpcMethod::NORMAL_RPC, channel),
        stub_(infer_gateway::InferenceService::NewStub(channel)) {}

  grpc::Status Infer(grpc::ClientContext* context, const infer_gateway::InferRequest& request,
                     infer_gateway::InferResponse* response) override {
    grpc::ByteBuffer answer;
    grpc::Status status = grpc::internal::BlockingUnaryCall<infer_gateway::InferRequest, grpc::ByteBuffer>(
        channel_.get(), infer_, context, request, &answer);
    if (!status.ok()) return status;
    return DecodeAnswer(answer, response);
  }

  async_interface* async() override { return stub_->async(); }

 private:
  grpc::ClientAsyncResponseReaderInterface<infer_gateway::InferResponse>* AsyncInferRaw(
      grpc::ClientContext* context, const infer_gateway::InferRequest& request, grpc::CompletionQueue* cq) override {
    return stub_->AsyncInfer(context, request, cq).release();
  }
  grpc::ClientAsyncResponseReaderInterface<infer_gateway::InferResponse>* PrepareAsyncInferRaw(
      grpc::ClientContext* context, const infer_gateway::InferRequest& request, grpc::CompletionQueue* cq) override {
    return stub_->PrepareAsyncInfer(context, request, cq).release();
  }

  const std::shared_ptr<grpc::ChannelInterface> channel_;
  const grpc::internal::RpcMethod infer_;
  const std::unique_ptr<infer_gateway::InferenceService::Stub> stub_;
};

std::atomic<infer_gateway::InferenceService::StubInterface*> current_client{nullptr};

// Every client ever installed. The process-wide client is never closed, and
// keeping the replaced ones means no pointer from GetInferenceClient dangles.
ABSL_CONST_INIT absl::Mutex clients_mu(absl::kConstInit);
std::vector<std::unique_ptr<infer_gateway::InferenceService::StubInterface>>* clients ABSL_GUARDED_BY(clients_mu) =
    nullptr;

void Install(std::unique_ptr<infer_gateway::InferenceService::StubInterface> client) {
  absl::MutexLock lock(&clients_mu);
  if (clients == nullptr) clients = new std::vector<std::unique_ptr<infer_gateway::InferenceService::StubInterface>>();
  current_client.store(client.get(), std::memory_order_release);
  clients->push_back(std::move(client));
}

}  // namespace

std::unique_ptr<infer_gateway::InferenceService::StubInterface> NewInferenceClient(
    const std::shared_ptr<grpc::ChannelInterface>& channel) {
  return std::make_unique<InferenceClient>(channel);
}

infer_gateway::InferenceService::StubInterface* GetInferenceClient() {
  return current_client.load(std::memory_order_acquire);
}

absl::Status SetupInferGateway(const configure::GrpcEndpoint& endpoint) {
  return internal::SetupInferGateway(endpoint, configure::kSystemCaBundle);
}

namespace internal {

absl::Status SetupInferGateway(const configure::GrpcEndpoint& endpoint, const std::string& ca_bundle_path) {
  auto creds = configure::TransportCredentials(endpoint.IsSecure, ca_bundle_path);
  if (!creds.ok()) {
    log::Errorf("[Kestrun] load TLS cert err: %v", creds.status());
    return creds.status();
  }

  grpc::ChannelArguments args = configure::KeepaliveArguments(kKeepaliveTime, kKeepaliveTimeout);
  // No retries of any kind, the library's transparent ones included: it would
  // send a call again when the gateway (or a proxy before it) disowns a call
  // that it had already taken in, and an inference is expensive and not
  // idempotent. Each request makes exactly one call.
  args.SetInt(GRPC_ARG_ENABLE_RETRIES, 0);
  auto channel = configure::NewLazyChannel(endpoint.Url, *creds, args);
  if (!channel.ok()) {
    log::Errorf("[Kestrun] connect infer_gateway err: %v", channel.status());
    return channel.status();
  }

  Install(NewInferenceClient(*channel));
  return absl::OkStatus();
}

}  // namespace internal
}  // namespace kestrun::grpc_client
