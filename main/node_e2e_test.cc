// The kestrun binary end to end: an inference gateway on loopback gRPC, the
// node as a child process, and clients calling its service over loopback DDS.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "absl/cleanup/cleanup.h"
#include "absl/strings/match.h"
#include "conf/config.h"
#include "gmock/gmock.h"
#include "grpc_client/testing/fake_gateway.h"
#include "grpcpp/security/server_credentials.h"
#include "gtest/gtest.h"
#include "main/testing/node_process.h"
#include "robot_libs/base/testing/process.h"
#include "robot_libs/base/testing/wait_until.h"
#include "robot_libs/configure/testing/loopback_server.h"
#include "robot_libs/log/console_lines.h"
#include "robot_libs/log/log.h"
#include "ros/rmw/entity.h"
#include "ros/rmw/names.h"
#include "ros/rmw/qos.h"
#include "ros/rmw/raw_type.h"
#include "ros/testing/domains.h"
#include "ros_service/infer_params.h"

namespace kestrun::node {
namespace {

using configure::testing::LoopbackServer;
using configure::testing::RefusingAddress;
using grpc_client::testing::FakeGateway;
using log::testing::ConsoleLine;
using log::testing::ParseConsoleLines;
using quorin_protocol::srv::CloudInfer_Response;
using testing::Call;
using testing::InferRequest;
using testing::kPatience;
using testing::NodeOptions;
using testing::NodeProcess;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::Pair;
using ::testing::StartsWith;
using Pairs = std::map<std::string, std::string>;
using LogLine = std::pair<std::string, std::string>;  // level, message

// The source file that both of the request's log lines must name.
constexpr char kHandlerSource[] = "ros_service/cloud_infer_handler.cc";

// Builds a gateway reply. error_message defaults to empty, and params are copied into the reply's
// map.
infer_gateway::InferResponse Answer(bool success, const Pairs& params, const std::string& error_message = "") {
  infer_gateway::InferResponse answer;
  answer.set_success(success);
  answer.set_error_message(error_message);
  answer.mutable_params()->insert(params.begin(), params.end());
  return answer;
}

// A behaviour that answers every call with the given gRPC status and no reply body.
FakeGateway::Behaviour Fail(grpc::StatusCode code, const std::string& message) {
  return [code, message](grpc::ServerContext*, const infer_gateway::InferRequest&, infer_gateway::InferResponse*) {
    return grpc::Status(code, message);
  };
}

// The decoder's own message for params, so the expected reasons and log lines follow
// DecodeInferParams rather than a fixed text.
std::string DecoderError(const std::string& params) {
  return std::string(ros_service::DecodeInferParams(params).status().message());
}

// The node logs to standard error unless it runs inside a systemd service,
// where its lines go to the journal.
bool NodeLogsToStderr() { return !log::IsService(); }

// The node's console lines from byte `offset` of its standard error on,
// without debug lines, as (level, message).
std::vector<LogLine> LinesFrom(const std::string& err, size_t offset) {
  std::vector<LogLine> lines;
  // The offset is clamped to the size, because std::string::substr throws when the start position
  // is past the end.
  for (const ConsoleLine& l : ParseConsoleLines(err.substr(std::min(offset, err.size())))) {
    // Debug lines are dropped because the suite's node runs in Debug mode and their content is not
    // compared.
    if (l.level != "DEBUG") lines.emplace_back(l.level, l.message);
  }
  return lines;
}

// Holds every gateway call until opened (or until a test's patience runs out).
class Gate {
 public:
  // Sets the flag under the lock and wakes every call waiting in Pass.
  void Open() {
    std::lock_guard<std::mutex> lock(mu_);
    open_ = true;
    cv_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> lock(mu_);
    // Waits at most 60 seconds. A gate that is never opened then lets the call through, so a
    // failed test cannot hold the gateway forever.
    cv_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Answers with success, reason = the request's "who" parameter, and the
// result map {"who": who}; each call first passes `gate`.
FakeGateway::Behaviour EchoBehind(std::shared_ptr<Gate> gate) {
  // The lambda keeps its own copy of the shared_ptr, so the gate lives as long as the behaviour
  // does.
  return [gate](grpc::ServerContext*, const infer_gateway::InferRequest& request, infer_gateway::InferResponse* out) {
    gate->Pass();
    const auto it = request.params().find("who");
    // A request without "who" is answered with an empty name.
    const std::string who = it == request.params().end() ? "" : it->second;
    *out = Answer(true, {{"who", who}, {"reason", who}});
    return grpc::Status::OK;
  };
}

// Waits until `done` holds, up to the test's patience.
template <typename Pred>
bool WaitUntil(Pred done) {
  return base::testing::WaitUntil(done, kPatience);
}

// One node for the whole suite, started with a working gateway on loopback.
// RunMode "Debug" (any letter case selects the debug threshold).
class NodeEndToEnd : public ::testing::Test {
 protected:
  // Each suite and case uses a domain of its own from the shared list.
  static constexpr uint32_t kDomain = ros::testing::domains::kNodeEndToEnd;
  static constexpr char kService[] = "kestrun_e2e";  // offered as /kestrun_e2e

  // Without root nothing is started and every test skips in SetUp. A start failure is saved in
  // start_error_ and reported by each test's SetUp instead of here.
  static void SetUpTestSuite() {
    if (!testing::CanWriteEnvsConfig()) return;
    gateway_ = std::make_unique<FakeGateway>();
    // The fake gateway is served on a loopback port, and that port's target becomes the node's
    // gateway address.
    server_ = std::make_unique<LoopbackServer>(std::vector<grpc::Service*>{gateway_.get()},
                                               grpc::InsecureServerCredentials());
    // The options are, in order, the domain, RunMode "Debug", the service, a 30-second timeout and
    // the gateway target. The start-up log test expects "Debug kestrun_e2e 30" from these values.
    auto node = NodeProcess::Start(KESTRUN_NODE_BINARY, NodeOptions{kDomain, "Debug", kService, 30, server_->target()});
    if (node.ok()) {
      node_ = *std::move(node);
    } else {
      start_error_ = node.status().ToString();
    }
  }

  // The node is reset first, then the server, then the gateway, because the server was given a raw
  // pointer to gateway_.
  static void TearDownTestSuite() {
    if (node_ != nullptr) {
      // No signal handling of its own: terminate ends the node at once.
      const base::testing::ProcessResult end = node_->process().Stop(SIGTERM);
      EXPECT_FALSE(end.exited);
      EXPECT_EQ(end.signal, SIGTERM);
    }
    node_.reset();
    server_.reset();
    gateway_.reset();
  }

  void SetUp() override {
    if (!testing::CanWriteEnvsConfig()) GTEST_SKIP() << "writing the node's environment configuration needs root";
    // If the node failed to start, every test fails with the status saved by SetUpTestSuite.
    ASSERT_NE(node_, nullptr) << start_error_;
    // A node that died during an earlier test shows up here together with its standard error.
    ASSERT_TRUE(node_->process().Running()) << node_->process().err();
  }

  // Each test must leave the node running, because all later tests share it.
  void TearDown() override {
    if (node_ != nullptr) {
      EXPECT_TRUE(node_->process().Running()) << "the node ended:\n" << node_->process().err();
    }
  }

  // On failure this records a non-fatal failure and returns null; callers then ASSERT_NE on the
  // result.
  static std::unique_ptr<ros::dds::ServiceClient> NewClient() {
    auto client = node_->NewClient();
    EXPECT_TRUE(client.ok()) << client.status();
    return client.ok() ? *std::move(client) : nullptr;
  }

  static inline std::unique_ptr<FakeGateway> gateway_;
  static inline std::unique_ptr<LoopbackServer> server_;
  static inline std::unique_ptr<NodeProcess> node_;
  static inline std::string start_error_;
};

// One client is reused for every row. For each row the test sets the gateway behaviour, sends one
// request, and compares the reply's fields, the map the gateway received, and the node's log lines
// written since the call.
TEST_F(NodeEndToEnd, AnswersEachRequestThroughTheGateway) {
  struct Case {
    const char* name;
    FakeGateway::Behaviour gateway;
    std::string task_type;
    std::string params;
    bool success;
    bool is_abnormal;
    std::string reason;
    std::string result_json;
    std::optional<Pairs> gateway_got;  // nullopt: the gateway is not called
    std::vector<LogLine> logs;
  };
  // A number value, "n":1, is enough for the decoder to reject the params, and the gateway must
  // not be called.
  const std::string malformed = R"({"image":"a.jpg","n":1})";
  // Cut off before the closing brace.
  const std::string truncated = R"({"image":"a.jpg")";
  const Case cases[] = {
      {"inference with a result map",
       FakeGateway::Answer(Answer(true, {{"is_abnormal", "true"}, {"reason", "spill <near> & basin"}, {"score", "0.9"}})),
       "vlm", R"({"prompt":"clean?","type":"other","task_type":"dirt","image":null})", true, true,
       "spill <near> & basin", R"({"is_abnormal":"true","reason":"spill \u003cnear\u003e \u0026 basin","score":"0.9"})",
       Pairs{{"task_type", "dirt"}, {"type", "vlm"}, {"prompt", "clean?"}, {"image", ""}},
       {{"INFO", "[Kestrun] CloudInfer task_type=vlm"},
        {"INFO", "[Kestrun] VLM result success=true is_abnormal=true reason=spill <near> & basin"}}},
      {"no parameters, empty result", FakeGateway::Answer(Answer(true, {})), "ocr", "", true, false, "", "",
       Pairs{{"task_type", "ocr"}, {"type", "ocr"}},
       {{"INFO", "[Kestrun] CloudInfer task_type=ocr"},
        {"INFO", "[Kestrun] VLM result success=true is_abnormal=false reason="}}},
      {"gateway reports failure", FakeGateway::Answer(Answer(false, {{"detail", "queue full"}}, "model busy")), "vlm",
       R"({"prompt":"p"})", false, false, "model busy", R"({"detail":"queue full"})",
       Pairs{{"task_type", "vlm"}, {"type", "vlm"}, {"prompt", "p"}}, {{"INFO", "[Kestrun] CloudInfer task_type=vlm"}}},
      {"gateway call fails", Fail(grpc::StatusCode::RESOURCE_EXHAUSTED, "quota used up"), "vlm", "", false, false,
       "rpc error: code = ResourceExhausted desc = quota used up", "", Pairs{{"task_type", "vlm"}, {"type", "vlm"}},
       {{"INFO", "[Kestrun] CloudInfer task_type=vlm"},
        {"ERROR", "[Kestrun] cloud Infer err: rpc error: code = ResourceExhausted desc = quota used up"}}},
      {"numeric parameter", FakeGateway::Answer(Answer(true, {})), "vlm", malformed, false, false,
       DecoderError(malformed), "", std::nullopt,
       {{"INFO", "[Kestrun] CloudInfer task_type=vlm"}, {"ERROR", "[Kestrun] parse params err: " + DecoderError(malformed)}}},
      {"truncated parameters", FakeGateway::Answer(Answer(true, {})), "vlm", truncated, false, false,
       DecoderError(truncated), "", std::nullopt,
       {{"INFO", "[Kestrun] CloudInfer task_type=vlm"}, {"ERROR", "[Kestrun] parse params err: " + DecoderError(truncated)}}},
      {"speech", FakeGateway::Answer(Answer(true, {{"audio_data", "RIFF\x01\x02"}, {"engine", "voice-2"},
                                                  {"is_abnormal", "true"}, {"reason", "ignored"}})),
       "tts", R"({"text":"hello"})", true, false, "",
       R"({"audio_data":"RIFF\u0001\u0002","engine":"voice-2","is_abnormal":"true","reason":"ignored"})",
       Pairs{{"task_type", "tts"}, {"type", "tts"}, {"text", "hello"}},
       {{"INFO", "[Kestrun] CloudInfer task_type=tts"},
        {"INFO", "[Kestrun] TTS result success=true audio_data_len=6 engine=voice-2"}}},
  };
  // Guards the decoder rows: an empty message would let them pass while comparing two empty texts.
  ASSERT_FALSE(DecoderError(malformed).empty());
  ASSERT_FALSE(DecoderError(truncated).empty());
  auto client = NewClient();
  ASSERT_NE(client, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counts and the log offset are taken before the call, so only this row's gateway calls
    // and log lines are compared.
    gateway_->set_behaviour(c.gateway);
    const size_t calls_before = gateway_->requests().size();
    const size_t log_before = node_->process().err().size();

    auto reply = Call(*client, InferRequest(c.task_type, c.params));
    ASSERT_TRUE(reply.ok()) << reply.status();
    EXPECT_EQ(reply->success, c.success);
    EXPECT_EQ(reply->is_abnormal, c.is_abnormal);
    EXPECT_EQ(reply->reason, c.reason);
    EXPECT_EQ(reply->params, c.result_json);

    const auto calls = gateway_->requests();
    // A row whose params fail to decode must leave the gateway's call count unchanged.
    if (c.gateway_got.has_value()) {
      ASSERT_EQ(calls.size(), calls_before + 1);
      EXPECT_EQ(calls.back(), *c.gateway_got);
    } else {
      EXPECT_EQ(calls.size(), calls_before);
    }
    // The handler logs before it sends the reply.
    if (NodeLogsToStderr()) {
      EXPECT_EQ(LinesFrom(node_->process().err(), log_before), c.logs);
    }
  }
}

// Checks the node's whole standard error. Console counters must run from 1 with no gap, and the
// start-up lines must come in a fixed order with their source files. The request's two lines must
// carry an absolute path to the handler source, with increasing line numbers.
TEST_F(NodeEndToEnd, WritesNumberedConsoleLinesWithTheirSource) {
  if (!NodeLogsToStderr()) GTEST_SKIP() << "this test runs inside a systemd service; the node logs to the journal";
  // The "all clean" reason shows up in the result line checked below.
  gateway_->set_behaviour(FakeGateway::Answer(Answer(true, {{"is_abnormal", "false"}, {"reason", "all clean"}})));
  auto client = NewClient();
  ASSERT_NE(client, nullptr);
  auto reply = Call(*client, InferRequest("vlm", ""));
  ASSERT_TRUE(reply.ok()) << reply.status();
  ASSERT_TRUE(reply->success);

  const std::string err = node_->process().err();
  const std::vector<ConsoleLine> lines = ParseConsoleLines(err);
  // Every line of the node has the console format and the next number.
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].counter, static_cast<long long>(i + 1)) << err;

  // Start-up: the configuration files, then the service.
  std::vector<std::string> startup;
  // Collects the non-debug lines up to and including the registration line, each as "[LEVEL]
  // message @file".
  for (const ConsoleLine& l : lines) {
    if (l.level == "DEBUG") continue;
    startup.push_back("[" + l.level + "] " + l.message + " @" + std::filesystem::path(l.file).filename().string());
    if (absl::StartsWith(l.message, "[Kestrun] ROS2 Service registered")) break;
  }
  std::vector<std::string> want = {"[INFO] Use config file " + node_->config_path() + " @config.cc"};
  // The ERROR line about the site file is expected only when that file is absent on the machine
  // running the test.
  if (!std::filesystem::exists(conf::kSiteFilePath)) {
    want.push_back(std::string("[ERROR] envs config not found, use default: stat ") + conf::kSiteFilePath +
                   ": no such file or directory @config.cc");
  }
  // Run mode, service and timeout come from the suite's NodeOptions, and the target from the
  // loopback server; this is the loader's printed layout of the configuration.
  want.push_back("[INFO] {{{Debug kestrun_e2e 30}} {{{" + server_->target() + " false}}}} @config.cc");
  want.push_back("[INFO] [Kestrun] ROS2 Service registered: cloud_infer=kestrun_e2e @main.cc");
  EXPECT_EQ(startup, want);

  // The request's two lines, located in the handler's source.
  ASSERT_GE(lines.size(), 2u);
  // The request and result lines must be the last two lines of standard error.
  const ConsoleLine& request_line = lines[lines.size() - 2];
  const ConsoleLine& result_line = lines.back();
  EXPECT_EQ(request_line.level, "INFO");
  EXPECT_EQ(request_line.message, "[Kestrun] CloudInfer task_type=vlm");
  EXPECT_EQ(result_line.level, "INFO");
  EXPECT_EQ(result_line.message, "[Kestrun] VLM result success=true is_abnormal=false reason=all clean");
  for (const ConsoleLine* l : {&request_line, &result_line}) {
    EXPECT_THAT(l->file, EndsWith(kHandlerSource));
    // The file must be an absolute path, not only the source's name.
    EXPECT_EQ(l->file.front(), '/');
    EXPECT_GT(l->line, 0);
  }
  // The request line must come from an earlier line of the handler source than the result line.
  EXPECT_LT(request_line.line, result_line.line);
}

TEST_F(NodeEndToEnd, SeveralClientsAtOnceEachGetTheirOwnAnswers) {
  // 8 requests outstanding at most: the service keeps the last 10 that it has
  // not taken yet. The gateway holds the first call until all are sent, so
  // that the rest queue up in the node.
  constexpr int kClients = 4;
  constexpr int kRequests = 2;
  auto gate = std::make_shared<Gate>();
  const absl::Cleanup open_gate = [gate] { gate->Open(); };  // also when the test fails early
  gateway_->set_behaviour(EchoBehind(gate));
  const size_t calls_before = gateway_->requests().size();
  std::vector<std::unique_ptr<ros::dds::ServiceClient>> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.push_back(NewClient());
    ASSERT_NE(clients.back(), nullptr);
  }

  std::mutex mu;
  std::condition_variable cv;
  int sent = 0;
  std::vector<std::vector<std::string>> answers(kClients);
  std::vector<std::thread> threads;
  for (int c = 0; c < kClients; ++c) {
    // Each thread sends both of its requests before waiting for any reply. Until the gate opens,
    // the gateway holds its first call, so the remaining requests queue in the node.
    threads.emplace_back([&, c] {
      const auto& ts = quorin_protocol::srv::CloudInferTypeSupport;
      std::vector<std::pair<int64_t, std::string>> seqs;
      for (int r = 0; r < kRequests; ++r) {
        const std::string who = "c" + std::to_string(c) + "r" + std::to_string(r);
        auto seq = clients[c]->SendRequest(ts, InferRequest("vlm", R"({"who":")" + who + R"("})"));
        // A failed send leaves that request out of seqs, and the shorter answers list then fails
        // the comparison below.
        if (seq.ok()) seqs.emplace_back(*seq, who);
      }
      {
        std::lock_guard<std::mutex> lock(mu);
        ++sent;
        cv.notify_all();
      }
      // Replies in reverse order: early ones wait for their turn, replies to
      // other clients are not taken.
      for (auto it = seqs.rbegin(); it != seqs.rend(); ++it) {
        CloudInfer_Response response = quorin_protocol::srv::NewCloudInfer_Response();
        const absl::Status st = clients[c]->WaitForResponse(ts, it->first, response, kPatience);
        // A failed wait records the status message instead of an answer, which cannot match want.
        answers[c].push_back(st.ok() ? response.reason + " " + response.params : std::string(st.message()));
      }
    });
  }
  {
    std::unique_lock<std::mutex> lock(mu);
    // Waits up to 60 seconds for all four threads to report that they have sent. The gate opens
    // either way, so a stuck send cannot block the test.
    cv.wait_for(lock, std::chrono::seconds(60), [&] { return sent == kClients; });
  }
  gate->Open();
  for (auto& t : threads) t.join();

  std::set<std::string> want_calls;
  for (int c = 0; c < kClients; ++c) {
    std::vector<std::string> want;
    // Expected answers follow the reverse wait order. For client 0 they are c0r1 and then c0r0,
    // each as the reason, a space and the result JSON, for example c0r1
    // {"reason":"c0r1","who":"c0r1"}.
    for (int r = kRequests - 1; r >= 0; --r) {
      const std::string who = "c" + std::to_string(c) + "r" + std::to_string(r);
      want.push_back(who + R"( {"reason":")" + who + R"(","who":")" + who + R"("})");
      want_calls.insert(who);
    }
    EXPECT_EQ(answers[c], want) << "client " << c;
  }
  const auto calls = gateway_->requests();
  // 4 clients times 2 requests gives 8 new gateway calls.
  ASSERT_EQ(calls.size(), calls_before + kClients * kRequests);
  std::set<std::string> got_calls;
  // The calls are compared as sets, since the gateway may receive the eight calls in any order.
  for (size_t i = calls_before; i < calls.size(); ++i) got_calls.insert(calls[i].at("who"));
  EXPECT_EQ(got_calls, want_calls);
}

// A caller in a separate process sends a request and is killed while the gateway holds it. The
// node must still answer the next client's request.
TEST_F(NodeEndToEnd, ServesTheNextClientAfterOneVanishedBeforeItsReply) {
  auto gate = std::make_shared<Gate>();
  const absl::Cleanup open_gate = [gate] { gate->Open(); };  // also when the test fails early
  gateway_->set_behaviour(EchoBehind(gate));
  const size_t calls_before = gateway_->requests().size();

  // A caller in a process of its own, killed while the node waits for the gateway.
  base::testing::ChildEnvironment env(testing::NodeEnvironment(kDomain));
  char** envp = env.envp();
  // The caller binary gets the service name, the task type and the params, and runs in the node's
  // environment, so it uses the same ROS domain.
  base::testing::BackgroundProcess caller({KESTRUN_CLOUD_INFER_CALL, kService, "vlm", R"({"who":"gone"})"}, [envp] {
    environ = envp;
    return 0;
  });
  // Waiting stops once the gateway has the call, or once the caller has already ended; its
  // standard error then explains why.
  ASSERT_TRUE(WaitUntil([&] { return gateway_->requests().size() > calls_before || !caller.Running(); }))
      << caller.err();
  ASSERT_EQ(gateway_->requests().size(), calls_before + 1) << caller.err();
  // The caller is killed while the gate is still closed, so the node's reply will have no reader.
  const base::testing::ProcessResult killed = caller.Stop(SIGKILL);
  EXPECT_EQ(killed.signal, SIGKILL);
  // Releases the held call, so the node sends its answer to a client that no longer exists.
  gate->Open();

  auto client = NewClient();
  ASSERT_NE(client, nullptr);
  auto reply = Call(*client, InferRequest("vlm", R"({"who":"next"})"));
  ASSERT_TRUE(reply.ok()) << reply.status();
  EXPECT_TRUE(reply->success);
  EXPECT_EQ(reply->reason, "next");
  const auto calls = gateway_->requests();
  // Exactly two new calls are expected, the vanished caller's and this one, with this one last.
  ASSERT_EQ(calls.size(), calls_before + 2);
  EXPECT_EQ(calls.back().at("who"), "next");
}

// Writes a malformed raw sample straight to the service's request topic. A normal request must
// still be answered afterwards, and the dropped sample must be logged at debug level.
TEST_F(NodeEndToEnd, DropsMalformedSamplesAndLogsThemAtDebugLevel) {
  gateway_->set_behaviour(FakeGateway::Answer(Answer(true, {{"reason", "fine"}})));
  const dds_entity_t pp = node_->participant()->handle();
  const ros_ServiceMembers& members = *quorin_protocol::srv::CloudInferTypeSupport.TypeSupport()->members;
  // The raw topic uses the service's request topic name and DDS type name, so the node's request
  // reader matches this writer.
  auto topic = ros::dds::CreateRawTopic(pp, ros::dds::RequestTopicName(node_->service()),
                                        ros::dds::DdsTypeName(*members.request));
  ASSERT_TRUE(topic.ok()) << topic.status();
  // The Entity owners delete the topic and the writer when they go out of scope.
  const ros::dds::Entity topic_owner(*topic);
  ros::dds::Entity writer_owner(
      dds_create_writer(pp, *topic, ros::dds::WriterQos(ros::QosProfile::ServicesDefault(), "").get(), nullptr));
  ASSERT_TRUE(writer_owner.valid());
  const ros::dds::Entity::Handle writer = writer_owner.get();
  // Waits until the node's reader has matched the writer; a sample written before the match could
  // reach no reader.
  ASSERT_TRUE(WaitUntil([&] { return dds_get_matched_subscriptions(writer, nullptr, 0) >= 1; }));
  const std::vector<uint8_t> cut_short = {0x00, 0x01, 0x00, 0x00, 0x01, 0x02};
  ASSERT_TRUE(ros::dds::WriteRaw(writer, cut_short).ok());

  auto client = NewClient();
  ASSERT_NE(client, nullptr);
  auto reply = Call(*client, InferRequest("vlm", ""));
  ASSERT_TRUE(reply.ok()) << reply.status();
  EXPECT_EQ(reply->reason, "fine");
  writer_owner.Reset();

  if (!NodeLogsToStderr()) return;
  // The expected debug text names the service as node_->service() returns it.
  const std::string want = "dropping a request on " + node_->service() + ": malformed CDR sample";
  // The debug line is polled for, since it may not be on standard error yet when the reply
  // arrives.
  EXPECT_TRUE(WaitUntil([&] {
    for (const ConsoleLine& l : ParseConsoleLines(node_->process().err())) {
      if (l.level == "DEBUG" && absl::StartsWith(l.message, want)) return true;
    }
    return false;
  })) << node_->process().err();
}

// Nodes whose every gateway call fails: each request is answered with the
// call's error, and the node goes on to the next request.
TEST(NodeCallErrors, EachRequestIsAnsweredWithTheCallError) {
  // Each case starts its own gateway, server and node on a domain of its own, with the timeout and
  // gateway state that the case sets. Both requests must be answered with the call's error, and
  // the node must still be running afterwards.
  if (!testing::CanWriteEnvsConfig()) GTEST_SKIP() << "writing the node's environment configuration needs root";
  enum class Gateway { kAnswering, kHanging, kDown };
  struct Case {
    const char* name;
    uint32_t domain;
    int64_t timeout_seconds;
    Gateway gateway;
    std::string reason_prefix;
    bool reason_is_exact;
    bool reaches_gateway;
  };
  // With a timeout of 0 the call fails with DeadlineExceeded without reaching the gateway. A
  // hanging gateway with a 1-second timeout is reached twice and still times out. The down case
  // gives Unavailable, and only the start of that reason is compared.
  const Case cases[] = {
      {"timeout 0", ros::testing::domains::kNodeCallTimeoutZero, 0, Gateway::kAnswering, "rpc error: code = DeadlineExceeded desc = context deadline exceeded",
       true, false},
      {"gateway slower than the timeout", ros::testing::domains::kNodeCallGatewaySlow, 1, Gateway::kHanging,
       "rpc error: code = DeadlineExceeded desc = context deadline exceeded", true, true},
      {"gateway down", ros::testing::domains::kNodeCallGatewayDown, 30, Gateway::kDown, "rpc error: code = Unavailable desc = ", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeGateway gateway(c.gateway == Gateway::kHanging ? FakeGateway::Hang()
                                                       : FakeGateway::Answer(Answer(true, {{"reason", "never"}})));
    LoopbackServer server({&gateway}, grpc::InsecureServerCredentials());
    RefusingAddress nowhere;
    // The down case points the node at the refusing address instead of the server.
    const std::string url = c.gateway == Gateway::kDown ? nowhere.target() : server.target();
    auto node = NodeProcess::Start(KESTRUN_NODE_BINARY, NodeOptions{c.domain, "info", "/cloud_infer", c.timeout_seconds, url});
    ASSERT_TRUE(node.ok()) << node.status();
    auto client = (*node)->NewClient();
    ASSERT_TRUE(client.ok()) << client.status();

    for (const char* task_type : {"vlm", "ocr"}) {
      SCOPED_TRACE(task_type);
      const size_t log_before = (*node)->process().err().size();
      auto reply = Call(**client, InferRequest(task_type, R"({"prompt":"p"})"));
      ASSERT_TRUE(reply.ok()) << reply.status();
      EXPECT_FALSE(reply->success);
      EXPECT_FALSE(reply->is_abnormal);
      EXPECT_EQ(reply->params, "");
      if (c.reason_is_exact) {
        EXPECT_EQ(reply->reason, c.reason_prefix);
      } else {
        EXPECT_THAT(reply->reason, StartsWith(c.reason_prefix));
      }
      if (NodeLogsToStderr()) {
        // Exactly two lines per request: the task line, and an ERROR line that repeats the reply's
        // reason word for word.
        EXPECT_THAT(LinesFrom((*node)->process().err(), log_before),
                    ElementsAre(Pair("INFO", std::string("[Kestrun] CloudInfer task_type=") + task_type),
                                Pair("ERROR", "[Kestrun] cloud Infer err: " + reply->reason)));
      }
    }
    // Counted after both requests: 2 for the slow gateway, and 0 where the call never reaches it.
    EXPECT_EQ(gateway.requests().size(), c.reaches_gateway ? 2u : 0u);
    EXPECT_TRUE((*node)->process().Running()) << (*node)->process().err();
  }
}

}  // namespace
}  // namespace kestrun::node
