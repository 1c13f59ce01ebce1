// One CloudInfer round trip through the node against a gateway on loopback
// that answers at once, beside a direct gRPC call of the same gateway:
//   BM_DirectGatewayCall        the gateway call alone (what the node adds to)
//   BM_RoundTripInProcessNode   client -> DDS -> node spinning on a thread of
//                               this process -> gateway -> reply
//   BM_RoundTripNodeProcess     the same through the kestrun binary, across
//                               processes over loopback (needs root, as it
//                               writes the node's environment configuration)
// All figures are wall-clock time per call.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "grpc_client/testing/fake_gateway.h"
#include "grpcpp/create_channel.h"
#include "grpcpp/security/server_credentials.h"
#include "main/testing/node_process.h"
#include "robot_libs/configure/testing/loopback_server.h"
#include "robot_libs/log/log.h"
#include "ros/rcl/arguments.h"
#include "ros/rcl/context.h"
#include "ros/rcl/node.h"
#include "ros/testing/domain_lock.h"
#include "ros/rmw/service_client.h"
#include "ros/testing/domains.h"
#include "ros_service/register_cloud_infer.h"

namespace {

using kestrun::grpc_client::testing::FakeGateway;
using kestrun::node::testing::InferRequest;

// Each benchmark has its own DDS domain, so the in-process node and the spawned node cannot
// discover each other's services.
constexpr uint32_t kInProcessDomain = kestrun::ros::testing::domains::kBenchInProcess;
constexpr uint32_t kNodeProcessDomain = kestrun::ros::testing::domains::kBenchNodeProcess;
constexpr char kTaskType[] = "vlm";
constexpr char kParams[] =
    R"({"image_url":"https://example.invalid/cam/front/000123.jpg","prompt":"Is there any spill on the floor?",)"
    R"("robot_id":"r-0042","area":"washroom 3","lang":"en"})";

// The answer every gateway call returns, with four entries.
infer_gateway::InferResponse VlmAnswer() {
  infer_gateway::InferResponse answer;
  answer.set_success(true);
  auto& p = *answer.mutable_params();
  p["is_abnormal"] = "true";
  p["reason"] = "A puddle of water <about 30 cm> near the basin & mirror.";
  p["confidence"] = "0.93";
  p["model"] = "vision-large";
  return answer;
}

// The instant gateway, shared by every benchmark of the run.
struct Gateway {
  // Members are built in declaration order: the service before the server that serves it, and the
  // server before the stub, whose channel needs server.target().
  Gateway()
      : service(FakeGateway::Answer(VlmAnswer())),
        server({&service}, grpc::InsecureServerCredentials()),
        stub(infer_gateway::InferenceService::NewStub(
            grpc::CreateChannel(server.target(), grpc::InsecureChannelCredentials()))) {}
  FakeGateway service;
  kestrun::configure::testing::LoopbackServer server;
  std::unique_ptr<infer_gateway::InferenceService::Stub> stub;
};

// Created on first use and never deleted, so the gateway serves every benchmark of the run and is
// not torn down at exit.
Gateway& SharedGateway() {
  static Gateway* gateway = new Gateway();
  return *gateway;
}

// Sends one request and waits for its reply; false on failure.
bool RoundTrip(kestrun::ros::dds::ServiceClient& client, const quorin_protocol::srv::CloudInfer_Request& request,
               benchmark::State& state) {
  auto reply = kestrun::node::testing::Call(client, request);
  // A transport error and a reply with success false both end the benchmark; the reply's reason or
  // the status message becomes the skip text.
  if (!reply.ok() || !reply->success) {
    state.SkipWithError(reply.ok() ? reply->reason.c_str() : std::string(reply.status().message()).c_str());
    return false;
  }
  // Reading the entry count keeps the reply observable to the optimiser.
  benchmark::DoNotOptimize(reply->params.size());
  return true;
}

// The parameter map is built once: the task type under both task_type and type, then the five
// fields kParams carries.
void BM_DirectGatewayCall(benchmark::State& state) {
  Gateway& gateway = SharedGateway();
  infer_gateway::InferRequest request;
  auto& params = *request.mutable_params();
  params["task_type"] = kTaskType;
  params["type"] = kTaskType;
  params["image_url"] = "https://example.invalid/cam/front/000123.jpg";
  params["prompt"] = "Is there any spill on the floor?";
  params["robot_id"] = "r-0042";
  params["area"] = "washroom 3";
  params["lang"] = "en";
  for (auto _ : state) {
    // A gRPC ClientContext serves one call only, so each iteration makes a new one, with a
    // 30-second deadline.
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
    infer_gateway::InferResponse response;
    const grpc::Status st = gateway.stub->Infer(&context, request, &response);
    if (!st.ok()) {
      state.SkipWithError(st.error_message().c_str());
      break;
    }
    benchmark::DoNotOptimize(response.params_size());
  }
}
// Real time, since the server answers on other threads and this thread's CPU time would miss part
// of each call.
BENCHMARK(BM_DirectGatewayCall)->UseRealTime();

void BM_RoundTripInProcessNode(benchmark::State& state) {
  Gateway& gateway = SharedGateway();
  // The domain lock lives until the function returns, covering the node, the client and the
  // spinner thread.
  kestrun::ros::testing::DomainLock domain_lock(kInProcessDomain);
  // Keeps DDS traffic on loopback and drops any CycloneDDS configuration inherited from the
  // environment.
  setenv("ROS_LOCALHOST_ONLY", "1", 1);
  unsetenv("CYCLONEDDS_URI");
  // The node's two lines per request are written, as by the binary, but to /dev/null.
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // The sink captures the descriptor by value and calls write, so each line's cost includes a real
  // system call.
  kestrun::log::GetLogger().SetOutput([null_fd](std::string_view bytes) {
    benchmark::DoNotOptimize(::write(null_fd, bytes.data(), bytes.size()));
  });

  // INFO log level so the node's per-request lines are emitted rather than filtered.
  auto args = kestrun::ros::ParseArguments({"--ros-args", "--log-level", "INFO"});
  auto context = kestrun::ros::Context::Init(*args, {kestrun::ros::ClockType::kRosTime, kInProcessDomain});
  auto node = kestrun::ros::Node::Create(*context, "kestrun", "/");
  if (!node.ok()) {
    state.SkipWithError(std::string(node.status().message()).c_str());
    return;
  }
  // Registers the CloudInfer service as bench_infer on the node, backed by the shared gateway's
  // stub.
  if (absl::Status st = kestrun::ros_service::RegisterCloudInferService(**node, "bench_infer", 30, *gateway.stub);
      !st.ok()) {
    state.SkipWithError(std::string(st.message()).c_str());
    return;
  }
  kestrun::ros::SpinContext spin;
  // Spin runs until spin.Cancel below; node and spin are captured by reference and outlive the
  // thread because it is joined before the function returns.
  std::thread spinner([&] { (*node)->Spin(spin).IgnoreError(); });

  // A separate DDS participant on the same domain plays the client, so requests travel through DDS
  // rather than a direct call.
  auto participant = kestrun::ros::dds::Participant::Create(kInProcessDomain);
  auto client = kestrun::ros::dds::ServiceClient::Create(
      *participant, "/bench_infer", quorin_protocol::srv::CloudInferTypeSupport.TypeSupport());
  // Waits up to 30 seconds for discovery; a missing client or service skips the benchmark but
  // still falls through to the shutdown below.
  if (!client.ok() || !(*client)->WaitForService(absl::Seconds(30))) {
    state.SkipWithError("no service");
  } else {
    const quorin_protocol::srv::CloudInfer_Request request = InferRequest(kTaskType, kParams);
    for (auto _ : state) {
      if (!RoundTrip(**client, request, state)) break;
    }
  }
  // Cancel must come before join, or join would wait on a Spin that never returns; the early
  // returns above happen before the thread starts.
  spin.Cancel();
  spinner.join();
  ::close(null_fd);
}
BENCHMARK(BM_RoundTripInProcessNode)->UseRealTime();

void BM_RoundTripNodeProcess(benchmark::State& state) {
  // Checked before anything is started, so without root no process is launched.
  if (!kestrun::node::testing::CanWriteEnvsConfig()) {
    state.SkipWithError("writing the node's environment configuration needs root");
    return;
  }
  Gateway& gateway = SharedGateway();
  kestrun::node::testing::NodeOptions options;
  options.domain = kNodeProcessDomain;
  options.service = "bench_infer";
  // The spawned node is pointed at the in-process gateway's loopback address, so it calls the same
  // gateway as the other benchmarks.
  options.gateway_url = gateway.server.target();
  auto node = kestrun::node::testing::NodeProcess::Start(KESTRUN_NODE_BINARY, options);
  if (!node.ok()) {
    state.SkipWithError(std::string(node.status().message()).c_str());
    return;
  }
  auto client = (*node)->NewClient();
  if (!client.ok()) {
    state.SkipWithError(std::string(client.status().message()).c_str());
    return;
  }
  const quorin_protocol::srv::CloudInfer_Request request = InferRequest(kTaskType, kParams);
  for (auto _ : state) {
    if (!RoundTrip(**client, request, state)) break;
  }
}
BENCHMARK(BM_RoundTripNodeProcess)->UseRealTime();

}  // namespace
