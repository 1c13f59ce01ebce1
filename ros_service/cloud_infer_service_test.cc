/*
 * Runs a CloudInfer service on a real node in a locked test domain and drives it with a raw DDS
 * service client. The test checks that the handler sees typed requests with the client's request
 * id and that its sender's response reaches the client. It also checks that invalid service names
 * fail at creation.
 */
#include "ros_service/cloud_infer_service.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "ros/rcl/arguments.h"
#include "ros/rcl/context.h"
#include "ros/rcl/node.h"
#include "ros/rmw/participant.h"
#include "ros/testing/domain_lock.h"
#include "ros/rmw/service_client.h"
#include "ros/testing/domains.h"

namespace quorin_protocol::srv {
namespace {

using kestrun::ros::dds::ServiceClient;
using ::testing::HasSubstr;

constexpr uint32_t kDomain = kestrun::ros::testing::domains::kCloudInferService;
constexpr absl::Duration kPatience = absl::Seconds(30);

// A context, or null (with a failed expectation) when there is none; a node
// refuses a null context.
std::shared_ptr<kestrun::ros::Context> NewContext() {
  auto args = kestrun::ros::ParseArguments({"--ros-args", "--log-level", "INFO"});
  EXPECT_TRUE(args.ok()) << args.status();
  if (!args.ok()) return nullptr;
  auto context = kestrun::ros::Context::Init(*args, {kestrun::ros::ClockType::kRosTime, kDomain});
  EXPECT_TRUE(context.ok()) << context.status();
  return context.ok() ? *context : nullptr;
}

class CloudInferServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the context and node are made. ROS_LOCALHOST_ONLY keeps traffic on this host, and
    // unsetting CYCLONEDDS_URI drops any outside DDS configuration.
    setenv("ROS_LOCALHOST_ONLY", "1", 1);
    unsetenv("CYCLONEDDS_URI");
    auto node = kestrun::ros::Node::Create(NewContext(), "kestrun", "/");
    ASSERT_TRUE(node.ok()) << node.status();
    node_ = *std::move(node);
  }

  void TearDown() override {
    // Cancels the spin before joining its thread; joinable covers tests that never called Spin.
    spin_.Cancel();
    if (spinner_.joinable()) spinner_.join();
  }

  void Spin() {
    // Spin runs on its own thread so the test thread can act as the client.
    spinner_ = std::thread([this] { EXPECT_TRUE(node_->Spin(spin_).ok()); });
  }

  // Declared first, so the domain lock is held before SetUp creates the node and is released only
  // after every other member is destroyed.
  kestrun::ros::testing::DomainLock domain_lock_{kDomain};
  std::unique_ptr<kestrun::ros::Node> node_;
  kestrun::ros::SpinContext spin_;
  std::thread spinner_;
};

TEST_F(CloudInferServiceTest, HandlerGetsTheTypedRequestAndItsSenderDeliversTheResponse) {
  struct Seen {
    kestrun::ros::ServiceInfo info;
    CloudInfer_Request request;
    absl::Status sent;
  };
  std::mutex mu;
  std::condition_variable cv;
  std::vector<Seen> seen;
  // The handler echoes params, answers "seen <task_type>", flags "dirt" as abnormal, and then
  // records what it saw under mu.
  auto service = NewCloudInferService(
      *node_, "typed_infer", kestrun::ros::ServiceOptions{},
      [&](const kestrun::ros::ServiceInfo& info, const CloudInfer_Request& request,
          CloudInferServiceResponseSender sender) {
        CloudInfer_Response response = NewCloudInfer_Response();
        response.success = true;
        response.is_abnormal = request.task_type == "dirt";
        response.reason = "seen " + request.task_type;
        response.params = request.params;
        const absl::Status sent = sender.SendResponse(response);
        std::lock_guard<std::mutex> lock(mu);
        seen.push_back({info, request, sent});
        cv.notify_all();
      });
  ASSERT_TRUE(service.ok()) << service.status();
  EXPECT_EQ(service->service()->name(), "/typed_infer");
  Spin();

  auto participant = kestrun::ros::dds::Participant::Create(kDomain);
  ASSERT_TRUE(participant.ok()) << participant.status();
  auto client = ServiceClient::Create(*participant, "/typed_infer", CloudInferTypeSupport.TypeSupport());
  ASSERT_TRUE(client.ok()) << client.status();
  // Waits until discovery finds the server before sending the first request.
  ASSERT_TRUE((*client)->WaitForService(kPatience));

  struct Case {
    std::string task_type;
    std::string params;
    bool is_abnormal;
  };
  const Case cases[] = {
      {"dirt", R"({"image":"a.jpg"})", true},
      {"ocr", "", false},
      {"vlm", std::string("zero\0byte", 9), false},  // texts keep every byte
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.task_type);
    CloudInfer_Request request = NewCloudInfer_Request();
    request.task_type = c.task_type;
    request.params = c.params;
    auto seq = (*client)->SendRequest(CloudInferTypeSupport, request);
    ASSERT_TRUE(seq.ok()) << seq.status();
    CloudInfer_Response response = NewCloudInfer_Response();
    ASSERT_TRUE((*client)->WaitForResponse(CloudInferTypeSupport, *seq, response, kPatience).ok());
    EXPECT_TRUE(response.success);
    EXPECT_EQ(response.is_abnormal, c.is_abnormal);
    EXPECT_EQ(response.reason, "seen " + c.task_type);
    EXPECT_EQ(response.params, c.params);

    // The handler may note its send after the client has the response.
    std::unique_lock<std::mutex> lock(mu);
    // Each case adds one entry, so case i waits until the list holds i + 1.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return seen.size() == i + 1; }));
    const Seen& s = seen.back();
    EXPECT_EQ(s.request.task_type, c.task_type);
    EXPECT_EQ(s.request.params, c.params);
    // The request id's sequence number must equal the one SendRequest returned.
    EXPECT_EQ(s.info.request_id.sequence_number, *seq);
    uint64_t guid;
    // The first eight bytes of the writer GUID are copied out with memcpy and compared with the
    // client's 64-bit guid.
    std::memcpy(&guid, s.info.request_id.writer_guid.data(), sizeof guid);
    EXPECT_EQ(guid, (*client)->guid());
    EXPECT_TRUE(s.sent.ok()) << s.sent;
  }
}

TEST_F(CloudInferServiceTest, InvalidServiceNamesAreCreationErrors) {
  // An empty name, a double slash, a leading digit and a space are each refused at creation, so
  // the handler never runs.
  for (const char* name : {"", "cloud//infer", "9infer", "cloud infer"}) {
    SCOPED_TRACE(name);
    auto service = NewCloudInferService(*node_, name, kestrun::ros::ServiceOptions{},
                                        [](const kestrun::ros::ServiceInfo&, const CloudInfer_Request&,
                                           CloudInferServiceResponseSender) { ADD_FAILURE() << "no request expected"; });
    ASSERT_FALSE(service.ok());
    EXPECT_THAT(std::string(service.status().message()), HasSubstr("invalid service name: "));
  }
}

}  // namespace
}  // namespace quorin_protocol::srv
