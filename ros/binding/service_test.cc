/*
 * Tests the service binding end to end over DDS. It runs against a server in a peer process, with
 * several concurrent clients, and against an in-process server spinning on its own thread with its
 * debug log captured. The in-process tests cover the service info passed to the handler, a reply
 * to a client that has left, and malformed raw samples on the request topic; another test covers
 * invalid service names. Each test uses its own domain constant, and the clients are plain DDS
 * service clients exchanging C records of the test service.
 */
#include "ros/binding/service.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "robot_libs/base/testing/wait_until.h"
#include "robot_libs/log/log.h"
#include "robot_libs/log/log_capture.h"
#include "ros/rcl/context.h"
#include "ros/rcl/node.h"
#include "ros/rmw/entity.h"
#include "ros/rmw/names.h"
#include "ros/rmw/participant.h"
#include "ros/rmw/raw_type.h"
#include "ros/testing/domains.h"
#include "ros/testing/peer_process.h"
#include "ros/rmw/service_client.h"
#include "ros/testing/test_messages.h"
#include "ros/testing/test_types.h"
#include "ros/types/types.h"

namespace kestrun::ros {
namespace {

using ::testing::HasSubstr;
using testing::InferRequest;
using testing::InferResponse;
using dds::ServiceClient;

// Upper bound for every wait on discovery, replies and log entries in these tests.
constexpr absl::Duration kPatience = absl::Seconds(30);
const rosidl_service_type_support_t* const kInfer = &kestrun_test__srv__CloudInfer__type_support;

// C records of the test service, owned.
struct CRequest {
  // Copies both strings by length, so embedded NUL bytes survive, which
  // HandlerGetsTheRequestAndItsServiceInfo relies on.
  CRequest(const std::string& task_type, const std::string& params)
      : record(testing::InferRequestTypeSupport), p(record.as<kestrun_test__srv__CloudInfer_Request>()) {
    rosidl_runtime_c__String__assignn(&p->task_type, task_type.data(), task_type.size());
    rosidl_runtime_c__String__assignn(&p->params, params.data(), params.size());
  }
  types::CRecord record;
  kestrun_test__srv__CloudInfer_Request* p;
};

struct CResponse {
  CResponse() : record(testing::InferResponseTypeSupport), p(record.as<kestrun_test__srv__CloudInfer_Response>()) {}
  // Built from data and size rather than as a C string, so embedded NUL bytes are kept.
  std::string reason() const { return std::string(p->reason.data, p->reason.size); }
  std::string params() const { return std::string(p->params.data, p->params.size); }
  types::CRecord record;
  kestrun_test__srv__CloudInfer_Response* p;
};

std::unique_ptr<ServiceClient> NewClient(const std::shared_ptr<dds::Participant>& participant,
                                         const std::string& service) {
  // Uses EXPECT rather than ASSERT because gtest's fatal assertions work only in functions
  // returning void; on failure it returns nullptr for the caller to assert on.
  auto client = ServiceClient::Create(participant, service, kInfer);
  EXPECT_TRUE(client.ok()) << client.status();
  if (!client.ok()) return nullptr;
  // A service not found in time is only recorded; the client is still returned.
  EXPECT_TRUE((*client)->WaitForService(kPatience));
  return std::move(*client);
}

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps DDS traffic on the local host and drops any CycloneDDS configuration file named in the
    // environment, so the tests do not depend on the machine's settings.
    setenv("ROS_LOCALHOST_ONLY", "1", 1);
    unsetenv("CYCLONEDDS_URI");
  }

  std::shared_ptr<dds::Participant> ClientParticipant(uint32_t domain) {
    auto participant = dds::Participant::Create(domain);
    EXPECT_TRUE(participant.ok()) << participant.status();
    // Returns null on failure, after recording the failure.
    return participant.ok() ? *participant : nullptr;
  }
};

// The server runs in another process: requests and replies cross loopback.
TEST_F(ServiceTest, CallAcrossProcesses) {
  constexpr uint32_t kDomain = testing::domains::kBindingAcrossProcesses;
  testing::PeerProcess peer(KESTRUN_ROS_PEER, {"serve", std::to_string(kDomain), "cloud_infer"});
  // The peer prints "ready" once its server exists, so the client is created only after that line
  // arrives.
  ASSERT_EQ(peer.ReadLine(), "ready");
  auto client = NewClient(ClientParticipant(kDomain), "/cloud_infer");
  ASSERT_NE(client, nullptr);

  // The checks below show that the peer answers with "served " plus the task type and echoes
  // params unchanged.
  CRequest request("dirt", "{\"k\":\"v\"}");
  auto seq = client->SendRequest(request.p);
  ASSERT_TRUE(seq.ok()) << seq.status();
  CResponse response;
  ASSERT_TRUE(client->WaitForResponse(*seq, response.p, kPatience).ok());
  EXPECT_TRUE(response.p->success);
  EXPECT_FALSE(response.p->is_abnormal);
  EXPECT_EQ(response.reason(), "served dirt");
  EXPECT_EQ(response.params(), "{\"k\":\"v\"}");
  // Stop returns the peer's exit status, and 0 means it exited without error.
  EXPECT_EQ(peer.Stop(), 0);
}

TEST_F(ServiceTest, SeveralClientsAtOnceEachGetTheirOwnAnswers) {
  constexpr uint32_t kDomain = testing::domains::kBindingSeveralClients;
  // At most 8 requests outstanding: the service keeps the last 10 requests
  // it has not taken yet, and each client the last 10 replies.
  constexpr int kClients = 4;
  // 4 clients times 2 requests is 8, under both limits of 10.
  constexpr int kRequests = 2;
  testing::PeerProcess peer(KESTRUN_ROS_PEER, {"serve", std::to_string(kDomain), "/busy"});
  ASSERT_EQ(peer.ReadLine(), "ready");
  auto participant = ClientParticipant(kDomain);
  std::vector<std::unique_ptr<ServiceClient>> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.push_back(NewClient(participant, "/busy"));
    ASSERT_NE(clients.back(), nullptr);
  }
  // Each thread writes only its own slot, so the vector needs no lock; the joins below make the
  // writes visible to the checks.
  std::vector<std::vector<std::string>> answers(kClients);
  std::vector<std::thread> threads;
  for (int c = 0; c < kClients; ++c) {
    threads.emplace_back([&, c] {
      // All requests first, then the replies in reverse order: replies that
      // come early wait for their turn, replies to other clients are ignored.
      std::vector<int64_t> seqs;
      for (int r = 0; r < kRequests; ++r) {
        CRequest request("c" + std::to_string(c) + "r" + std::to_string(r), std::to_string(c));
        auto seq = clients[c]->SendRequest(request.p);
        // A failed send leaves the request out of seqs, which then shows up as a missing answer in
        // the comparison.
        if (seq.ok()) seqs.push_back(*seq);
      }
      for (auto it = seqs.rbegin(); it != seqs.rend(); ++it) {
        CResponse response;
        const absl::Status st = clients[c]->WaitForResponse(*it, response.p, kPatience);
        // A failed wait records its error text instead, so the mismatch shows which reply was
        // missing.
        answers[c].push_back(st.ok() ? response.reason() + "|" + response.params() : std::string(st.message()));
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int c = 0; c < kClients; ++c) {
    std::vector<std::string> want;
    // Built with r descending to match the reverse order in which each thread waited.
    for (int r = kRequests - 1; r >= 0; --r) {
      want.push_back("served c" + std::to_string(c) + "r" + std::to_string(r) + "|" + std::to_string(c));
    }
    EXPECT_EQ(answers[c], want) << "client " << c;
  }
  EXPECT_EQ(peer.Stop(), 0);
}

// An in-process server on its own spinning thread, with captured logs.
class LocalServerTest : public ServiceTest {
 protected:
  void Start(uint32_t domain, const std::string& name, ServiceRequestHandler handler) {
    // Lowers the shared logger's threshold to debug so that the Debugf entries from Execute reach
    // the capture.
    log::GetLogger().SetLevel(log::Level::kDebug);
    auto args = ParseArguments({"--ros-args", "--log-level", "INFO"});
    // An ASSERT in a helper returns only from Start, so the test body then goes on with whatever
    // was set up.
    ASSERT_TRUE(args.ok());
    auto context = Context::Init(*args, ContextOptions{ClockType::kRosTime, domain});
    ASSERT_TRUE(context.ok());
    auto node = Node::Create(*context, "kestrun", "/");
    ASSERT_TRUE(node.ok()) << node.status();
    // Kept in the fixture so the node outlives the spin thread; TearDown resets it only after the
    // join.
    node_ = std::move(*node);
    auto service = Service::Create(*node_, name, testing::InferTypeSupport, ServiceOptions{}, std::move(handler));
    ASSERT_TRUE(service.ok()) << service.status();
    // spin_status_ is written by this thread and read only in TearDown after the join, so no lock
    // guards it.
    spinner_ = std::thread([this] { spin_status_ = node_->Spin(spin_); });
  }

  void TearDown() override {
    // Cancel comes before the join because the join waits for Spin to return.
    spin_.Cancel();
    if (spinner_.joinable()) spinner_.join();
    EXPECT_TRUE(spin_status_.ok()) << spin_status_;
    node_.reset();
  }

  // True once a debug entry containing `text` was logged.
  bool WaitForDebugLog(const std::string& text) {
    // Polls the capture until the entry appears or kPatience runs out.
    return base::testing::WaitUntil([&] { return log_.Contains(log::Level::kDebug, text); }, kPatience);
  }

  static void Answer(const InferRequest& request, ServiceResponseSender& sender, absl::Status* sent = nullptr) {
    InferResponse response;
    response.success = true;
    // is_abnormal is set only for the task type "abnormal", so a test can see that the request's
    // content was read.
    response.is_abnormal = request.task_type == "abnormal";
    response.reason = "served " + request.task_type;
    response.params = request.params;
    absl::Status st = sender.SendResponse(response);
    // The send status is reported only when the caller passes a place for it.
    if (sent != nullptr) *sent = st;
  }

  std::unique_ptr<Node> node_;
  SpinContext spin_;
  std::thread spinner_;
  absl::Status spin_status_;
  log::testing::LogCapture log_;
};

TEST_F(LocalServerTest, HandlerGetsTheRequestAndItsServiceInfo) {
  constexpr uint32_t kDomain = testing::domains::kBindingServiceInfo;
  std::mutex mu;
  std::vector<std::pair<ServiceInfo, InferRequest>> seen;
  // The handler runs on the spinner thread, so everything it records is guarded by mu.
  Start(kDomain, "/info", [&](const ServiceInfo& info, types::Message& request, ServiceResponseSender sender) {
    const auto& req = dynamic_cast<const InferRequest&>(request);
    {
      std::lock_guard<std::mutex> lock(mu);
      seen.emplace_back(info, req);
    }
    Answer(req, sender);
  });
  auto client = NewClient(ClientParticipant(kDomain), "/info");
  ASSERT_NE(client, nullptr);

  // Params holding a NUL byte check that the strings cross the C conversion by length in both
  // directions.
  CRequest request("abnormal", std::string("a\0b", 3));
  auto seq = client->SendRequest(request.p);
  ASSERT_TRUE(seq.ok());
  CResponse response;
  ASSERT_TRUE(client->WaitForResponse(*seq, response.p, kPatience).ok());
  EXPECT_TRUE(response.p->is_abnormal);
  EXPECT_EQ(response.params(), std::string("a\0b", 3));

  std::lock_guard<std::mutex> lock(mu);
  ASSERT_EQ(seen.size(), 1u);
  const ServiceInfo& info = seen[0].first;
  EXPECT_EQ(seen[0].second.task_type, "abnormal");
  EXPECT_EQ(info.request_id.sequence_number, *seq);
  uint64_t guid;
  // Compares the first 8 bytes of the writer GUID, in native byte order, with the client's GUID.
  std::memcpy(&guid, info.request_id.writer_guid.data(), 8);
  EXPECT_EQ(guid, client->guid());
  // Both timestamps must be filled in, not left at 0.
  EXPECT_GT(info.source_timestamp, 0);
  EXPECT_GT(info.received_timestamp, 0);
}

TEST_F(LocalServerTest, ReplyToAClientThatLeftIsDroppedAndTheServerGoesOn) {
  constexpr uint32_t kDomain = testing::domains::kBindingVanishedClient;
  std::mutex mu;
  std::condition_variable cv;
  bool first_arrived = false;
  bool may_answer = false;
  std::vector<absl::Status> sends;
  // Holds the "first" request until the test allows a reply, so the reply is sent only after its
  // client is gone.
  Start(kDomain, "/vanish", [&](const ServiceInfo&, types::Message& request, ServiceResponseSender sender) {
    const auto& req = dynamic_cast<const InferRequest&>(request);
    if (req.task_type == "first") {
      std::unique_lock<std::mutex> lock(mu);
      first_arrived = true;
      cv.notify_all();
      // The wait releases mu, which lets the test set may_answer.
      cv.wait(lock, [&] { return may_answer; });
    }
    absl::Status sent;
    Answer(req, sender, &sent);
    std::lock_guard<std::mutex> lock(mu);
    sends.push_back(sent);
    cv.notify_all();
  });

  {
    auto leaving = NewClient(ClientParticipant(kDomain), "/vanish");
    ASSERT_NE(leaving, nullptr);
    CRequest request("first", "");
    ASSERT_TRUE(leaving->SendRequest(request.p).ok());
    std::unique_lock<std::mutex> lock(mu);
    // Waits until the handler holds the request, so the client is destroyed while its reply is
    // still pending.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return first_arrived; }));
  }  // the client and its participant are gone before the reply
  {
    std::lock_guard<std::mutex> lock(mu);
    may_answer = true;
  }
  cv.notify_all();
  // The failed delivery shows only as a debug entry; the send itself still returns ok, as checked
  // below.
  EXPECT_TRUE(WaitForDebugLog("the client is gone"));

  // A new client after the dropped reply shows that the server still answers.
  auto staying = NewClient(ClientParticipant(kDomain), "/vanish");
  ASSERT_NE(staying, nullptr);
  CRequest request("second", "");
  auto seq = staying->SendRequest(request.p);
  ASSERT_TRUE(seq.ok());
  CResponse response;
  ASSERT_TRUE(staying->WaitForResponse(*seq, response.p, kPatience).ok());
  EXPECT_EQ(response.reason(), "served second");
  // The client may read the reply before the handler has noted its status.
  std::unique_lock<std::mutex> lock(mu);
  // The reply can arrive before the handler pushes its status, so the test waits for both
  // statuses.
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return sends.size() == 2; }));
  // Sending to the departed client is not an error for the handler.
  EXPECT_TRUE(sends[0].ok()) << sends[0];
  EXPECT_TRUE(sends[1].ok()) << sends[1];
}

TEST_F(LocalServerTest, MalformedRequestsAreDroppedAndLoggedAtDebugLevel) {
  constexpr uint32_t kDomain = testing::domains::kBindingMalformedRequests;
  std::mutex mu;
  std::vector<std::string> handled;
  Start(kDomain, "/fragile", [&](const ServiceInfo&, types::Message& request, ServiceResponseSender sender) {
    const auto& req = dynamic_cast<const InferRequest&>(request);
    {
      std::lock_guard<std::mutex> lock(mu);
      handled.push_back(req.task_type);
    }
    Answer(req, sender);
  });
  auto participant = ClientParticipant(kDomain);

  // A plain writer on the request topic with the request type name.
  auto topic = dds::CreateRawTopic(participant->handle(), dds::RequestTopicName("/fragile"),
                                   "kestrun_test::srv::dds_::CloudInfer_Request_");
  ASSERT_TRUE(topic.ok());
  // Both handles are held in Entity objects for the rest of the test.
  const dds::Entity topic_owner(*topic);
  const dds::Entity writer_owner(dds_create_writer(participant->handle(), *topic,
                                                   dds::WriterQos(QosProfile::ServicesDefault(), "").get(), nullptr));
  ASSERT_TRUE(writer_owner.valid());
  const dds::Entity::Handle writer = writer_owner.get();
  // Writing waits until the service's reader is matched, so the samples are sent to it.
  base::testing::WaitUntil([&] { return dds_get_matched_subscriptions(writer, nullptr, 0) >= 1; }, kPatience);
  const std::vector<std::vector<uint8_t>> garbage = {
      {0x00, 0x01, 0x00, 0x00, 0x01, 0x02},                                   // header cut short
      {0x00, 0x01, 0x00, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
       0xff, 0xff, 0xff, 0xff, 'x', 0x00, 0x00, 0x00},                         // text length far too big
      {0x00, 0x07, 0x00, 0x00, 0, 0, 0, 0},                                   // unknown encapsulation
  };
  // Each sample is malformed in a different way; each should produce its own debug entry and no
  // handler call.
  for (const auto& g : garbage) ASSERT_TRUE(dds::WriteRaw(writer, g).ok());

  auto client = NewClient(participant, "/fragile");
  ASSERT_NE(client, nullptr);
  CRequest request("valid", "");
  auto seq = client->SendRequest(request.p);
  ASSERT_TRUE(seq.ok());
  CResponse response;
  // The reply to the valid request shows that the server kept running after the malformed samples.
  ASSERT_TRUE(client->WaitForResponse(*seq, response.p, kPatience).ok());
  EXPECT_EQ(response.reason(), "served valid");

  // The text after the service name is the take error, which Execute logs as it is.
  EXPECT_TRUE(WaitForDebugLog("dropping a request on /fragile: malformed CDR sample: truncated"));
  EXPECT_TRUE(WaitForDebugLog("dropping a request on /fragile: malformed CDR sample: text length 4294967295"));
  EXPECT_TRUE(WaitForDebugLog("dropping a request on /fragile: malformed CDR sample: unsupported encapsulation"));
  std::lock_guard<std::mutex> lock(mu);
  // None of the malformed samples reached the handler.
  EXPECT_EQ(handled, std::vector<std::string>{"valid"});
}

TEST_F(ServiceTest, CreationFailsForInvalidNames) {
  auto context = Context::Init(Arguments{}, ContextOptions{ClockType::kRosTime, testing::domains::kBindingInvalidNames});
  ASSERT_TRUE(context.ok());
  auto node = Node::Create(*context, "kestrun", "/");
  ASSERT_TRUE(node.ok()) << node.status();
  // An empty name, a doubled slash and a leading digit are each rejected.
  for (const char* name : {"", "cloud//infer", "9infer"}) {
    SCOPED_TRACE(name);
    // The handler is empty because it is never expected to run.
    auto service = Service::Create(**node, name, testing::InferTypeSupport, ServiceOptions{},
                                   [](const ServiceInfo&, types::Message&, ServiceResponseSender) {});
    ASSERT_FALSE(service.ok());
    EXPECT_THAT(std::string(service.status().message()), HasSubstr("invalid service name: "));
  }
}

}  // namespace
}  // namespace kestrun::ros
