// An inference gateway for tests: a real InferenceService answering with a
// behaviour the test chooses, and recording every request it receives.
#ifndef KESTRUN_GRPC_CLIENT_TESTING_FAKE_GATEWAY_H_
#define KESTRUN_GRPC_CLIENT_TESTING_FAKE_GATEWAY_H_

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "cloud/infer_gateway.grpc.pb.h"

namespace kestrun::grpc_client::testing {

class FakeGateway final : public infer_gateway::InferenceService::Service {
 public:
  using Behaviour = std::function<grpc::Status(grpc::ServerContext*, const infer_gateway::InferRequest&,
                                               infer_gateway::InferResponse*)>;

  // Answers every call with `answer`.
  static Behaviour Answer(infer_gateway::InferResponse answer);
  // Never answers: holds each call until the caller gives up (its deadline
  // passes) or the server shuts down.
  static Behaviour Hang();

  explicit FakeGateway(Behaviour behaviour = Answer({}));

  void set_behaviour(Behaviour behaviour);
  // The parameter maps of the requests received so far, in order.
  std::vector<std::map<std::string, std::string>> requests() const;

  grpc::Status Infer(grpc::ServerContext* context, const infer_gateway::InferRequest* request,
                     infer_gateway::InferResponse* response) override;

 private:
  mutable absl::Mutex mu_;
  Behaviour behaviour_ ABSL_GUARDED_BY(mu_);
  std::vector<std::map<std::string, std::string>> requests_ ABSL_GUARDED_BY(mu_);
};

// A gateway that answers every call with the given bytes as the encoded
// answer, whether or not they are a valid InferResponse, as a faulty or
// foreign server could.
class RawGateway final
    : public infer_gateway::InferenceService::WithRawCallbackMethod_Infer<infer_gateway::InferenceService::Service> {
 public:
  explicit RawGateway(std::string answer) : answer_(std::move(answer)) {}

  int calls() const { return calls_.load(); }

  grpc::ServerUnaryReactor* Infer(grpc::CallbackServerContext* context, const grpc::ByteBuffer* request,
                                  grpc::ByteBuffer* response) override;

 private:
  const std::string answer_;
  std::atomic<int> calls_{0};
};

}  // namespace kestrun::grpc_client::testing

#endif  // KESTRUN_GRPC_CLIENT_TESTING_FAKE_GATEWAY_H_
