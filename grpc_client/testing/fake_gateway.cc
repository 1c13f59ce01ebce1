/*
 * Implements the two test servers: FakeGateway runs a swappable behaviour for each call and
 * records the request's parameters, and RawGateway answers each call with fixed bytes through the
 * callback API, without encoding or checking them.
 */
#include "grpc_client/testing/fake_gateway.h"

#include <chrono>
#include <thread>

namespace kestrun::grpc_client::testing {

FakeGateway::Behaviour FakeGateway::Answer(infer_gateway::InferResponse answer) {
  // The answer is captured by value, so later changes by the caller to its own message have no
  // effect.
  return [answer](grpc::ServerContext*, const infer_gateway::InferRequest&, infer_gateway::InferResponse* out) {
    *out = answer;
    return grpc::Status::OK;
  };
}

FakeGateway::Behaviour FakeGateway::Hang() {
  return [](grpc::ServerContext* context, const infer_gateway::InferRequest&, infer_gateway::InferResponse*) {
    while (!context->IsCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return grpc::Status::CANCELLED;
  };
}

FakeGateway::FakeGateway(Behaviour behaviour) : behaviour_(std::move(behaviour)) {}

void FakeGateway::set_behaviour(Behaviour behaviour) {
  absl::MutexLock lock(&mu_);
  behaviour_ = std::move(behaviour);
}

std::vector<std::map<std::string, std::string>> FakeGateway::requests() const {
  absl::MutexLock lock(&mu_);
  return requests_;
}

grpc::Status FakeGateway::Infer(grpc::ServerContext* context, const infer_gateway::InferRequest* request,
                                infer_gateway::InferResponse* response) {
  Behaviour behaviour;
  {
    absl::MutexLock lock(&mu_);
    requests_.emplace_back(request->params().begin(), request->params().end());
    // The request is recorded and the behaviour copied under the lock, then run outside it, so a
    // hanging behaviour does not block set_behaviour or requests.
    behaviour = behaviour_;
  }
  return behaviour(context, *request, response);
}

grpc::ServerUnaryReactor* RawGateway::Infer(grpc::CallbackServerContext* context, const grpc::ByteBuffer*,
                                            grpc::ByteBuffer* response) {
  ++calls_;
  grpc::Slice slice(answer_);
  *response = grpc::ByteBuffer(&slice, 1);
  grpc::ServerUnaryReactor* reactor = context->DefaultReactor();
  // The call finishes at once with OK on the server's default reactor.
  reactor->Finish(grpc::Status::OK);
  return reactor;
}

}  // namespace kestrun::grpc_client::testing
