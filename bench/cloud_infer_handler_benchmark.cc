// Per-request cost of the CloudInfer handler without the network: parameter
// decoding, map building, the call through a canned in-process gateway stub,
// reply mapping, result encoding and log formatting (output discarded).
#include <benchmark/benchmark.h>

#include <string>

#include "cloud/infer_gateway.grpc.pb.h"
#include "robot_libs/log/log.h"
#include "ros_service/cloud_infer_handler.h"
#include "ros_service/infer_params.h"

namespace {

using infer_gateway::InferRequest;
using infer_gateway::InferResponse;

// Answers every call at once with the same response.
class CannedGateway final : public infer_gateway::InferenceService::StubInterface {
 public:
  // Keeps one response; every Infer call copies it into the caller's reply, so each iteration pays
  // the same copy.
  explicit CannedGateway(InferResponse answer) : answer_(std::move(answer)) {}
  grpc::Status Infer(grpc::ClientContext*, const InferRequest& request, InferResponse* response) override {
    // Passing the parameter count through DoNotOptimize keeps the request the handler built
    // observable, so building it is not optimised away.
    benchmark::DoNotOptimize(request.params().size());
    *response = answer_;
    return grpc::Status::OK;
  }

 private:
  // The asynchronous entry points return no reader; replies come only from the synchronous Infer
  // above.
  grpc::ClientAsyncResponseReaderInterface<InferResponse>* AsyncInferRaw(grpc::ClientContext*, const InferRequest&,
                                                                         grpc::CompletionQueue*) override {
    return nullptr;
  }
  grpc::ClientAsyncResponseReaderInterface<InferResponse>* PrepareAsyncInferRaw(grpc::ClientContext*,
                                                                                const InferRequest&,
                                                                                grpc::CompletionQueue*) override {
    return nullptr;
  }
  InferResponse answer_;
};

// Five string fields in one JSON object, shared by the vlm benchmark and BM_DecodeParams so both
// decode the same text.
const char kParams[] =
    R"({"image_url":"https://example.invalid/cam/front/000123.jpg","prompt":"Is there any spill on the floor?",)"
    R"("robot_id":"r-0042","area":"washroom 3","lang":"en"})";

// Five reply entries; the reason text holds '<', '>' and '&' characters.
InferResponse VlmAnswer() {
  InferResponse answer;
  answer.set_success(true);
  auto& p = *answer.mutable_params();
  p["is_abnormal"] = "true";
  p["reason"] = "A puddle of water <about 30 cm> near the basin & mirror.";
  p["confidence"] = "0.93";
  p["model"] = "vision-large";
  p["latency_ms"] = "812";
  return answer;
}

// Swaps the logger's output for a sink that drops the bytes: log lines are still formatted, and
// only the writing leaves the measurement.
void SilenceLog() {
  kestrun::log::GetLogger().SetOutput([](std::string_view) {});
}

// Gateway, handler and request are set up once outside the loop, so only Handle is timed, with the
// same request on every iteration.
void BM_HandleVlmRequest(benchmark::State& state) {
  SilenceLog();
  CannedGateway gateway(VlmAnswer());
  kestrun::ros_service::CloudInferHandler handler(gateway, 30);
  quorin_protocol::srv::CloudInfer_Request request = quorin_protocol::srv::NewCloudInfer_Request();
  request.task_type = "vlm";
  request.params = kParams;
  for (auto _ : state) {
    benchmark::DoNotOptimize(handler.Handle(request));
  }
}
BENCHMARK(BM_HandleVlmRequest);

// The request keeps the params NewCloudInfer_Request gave it and the answer carries no params, so
// this times a request with no parameters to decode and no reply entries to map.
void BM_HandleRequestWithoutParams(benchmark::State& state) {
  SilenceLog();
  InferResponse answer;
  answer.set_success(true);
  CannedGateway gateway(answer);
  kestrun::ros_service::CloudInferHandler handler(gateway, 30);
  quorin_protocol::srv::CloudInfer_Request request = quorin_protocol::srv::NewCloudInfer_Request();
  request.task_type = "ocr";
  for (auto _ : state) {
    benchmark::DoNotOptimize(handler.Handle(request));
  }
}
BENCHMARK(BM_HandleRequestWithoutParams);

// Only the JSON decoding of kParams, to separate its share of BM_HandleVlmRequest.
void BM_DecodeParams(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(kestrun::ros_service::DecodeInferParams(kParams));
  }
}
BENCHMARK(BM_DecodeParams);

}  // namespace
