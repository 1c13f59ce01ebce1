// The generated CloudInfer binding on the wire: its exact request bytes and a
// call over loopback DDS through the binding service.
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "quorin_protocol/srv/CloudInfer.hpp"
#include "ros/binding/service.h"
#include "ros/cdr/cdr.h"
#include "ros/rcl/context.h"
#include "ros/rcl/node.h"
#include "ros/rmw/names.h"
#include "ros/rmw/service_client.h"
#include "ros/testing/domains.h"

namespace kestrun::ros {
namespace {

using ::testing::ElementsAreArray;
using quorin_protocol::srv::CloudInfer_Request;
using quorin_protocol::srv::CloudInfer_Response;
using quorin_protocol::srv::CloudInferTypeSupport;

// DDS type names follow the package::srv::dds_::Name_ form. The serialized request is compared
// byte for byte, so any change to field order, alignment, header layout or string encoding shows
// up here.
TEST(CloudInferWire, RequestBytesAndTypeNames) {
  const ros_ServiceMembers& members = *CloudInferTypeSupport.TypeSupport()->members;
  EXPECT_EQ(dds::DdsTypeName(*members.request), "quorin_protocol::srv::dds_::CloudInfer_Request_");
  EXPECT_EQ(dds::DdsTypeName(*members.response), "quorin_protocol::srv::dds_::CloudInfer_Response_");

  CloudInfer_Request request;
  request.task_type = "dirt";
  const types::MessageTypeSupport& ts = CloudInferTypeSupport.Request();
  // AsCStruct fills the C struct behind get even though the wrapper itself is const.
  const types::CRecord c_request(ts);
  ts.AsCStruct(c_request.get(), request);
  // The header passed in is fixed, so the expected bytes stay the same on every run; params is
  // left empty.
  auto bytes = cdr::Serialize(*members.request, cdr::RequestHeader{0x4b9c78a6e57b3cd9u, 5}, c_request.get());
  ASSERT_TRUE(bytes.ok()) << bytes.status();
  const std::vector<uint8_t> want = {
      0x00, 0x01, 0x00, 0x00, 0xd9, 0x3c, 0x7b, 0xe5, 0xa6, 0x78, 0x9c, 0x4b, 0x05, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 'd',  'i',  'r',  't',
      0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  };
  EXPECT_THAT(*bytes, ElementsAreArray(want));
}

TEST(CloudInferWire, CallThroughTheBindingService) {
  // Limits discovery to loopback and drops any CycloneDDS configuration from the environment, so
  // the call stays on this host.
  setenv("ROS_LOCALHOST_ONLY", "1", 1);
  unsetenv("CYCLONEDDS_URI");
  // The domain id comes from the shared list of test domains, so this test does not share
  // discovery with tests that use other entries.
  constexpr uint32_t kDomain = kestrun::ros::testing::domains::kCloudInferWire;
  auto args = ParseArguments({"--ros-args", "--log-level", "INFO"});
  ASSERT_TRUE(args.ok());
  auto context = Context::Init(*args, ContextOptions{ClockType::kRosTime, kDomain});
  ASSERT_TRUE(context.ok());
  auto node = Node::Create(*context, "kestrun", "/");
  ASSERT_TRUE(node.ok()) << node.status();
  // The handler echoes task_type into reason and params into params and sets success, so the
  // client can tell that the request reached it intact.
  auto service = Service::Create(
      **node, "cloud_infer", CloudInferTypeSupport, ServiceOptions{},
      [](const ServiceInfo&, types::Message& request, ServiceResponseSender sender) {
        const auto& req = dynamic_cast<const CloudInfer_Request&>(request);
        CloudInfer_Response response;
        response.success = true;
        response.reason = req.task_type;
        response.params = req.params;
        (void)sender.SendResponse(response);
      });
  ASSERT_TRUE(service.ok()) << service.status();
  SpinContext spin;
  // The node spins on its own thread so the service can answer while this thread blocks on the
  // client; spin.Cancel below ends the loop.
  std::thread spinner([&] { EXPECT_TRUE((*node)->Spin(spin).ok()); });

  auto participant = dds::Participant::Create(kDomain);
  ASSERT_TRUE(participant.ok());
  // The client uses a bare DDS participant on the same domain and the absolute name /cloud_infer,
  // which is how "cloud_infer" resolves under the root namespace.
  auto client = dds::ServiceClient::Create(*participant, "/cloud_infer", CloudInferTypeSupport.TypeSupport());
  ASSERT_TRUE(client.ok()) << client.status();
  // Waits up to 30 seconds for discovery to find the service before any request is sent.
  ASSERT_TRUE((*client)->WaitForService(absl::Seconds(30)));

  CloudInfer_Request request;
  request.task_type = "trash";
  request.params = "{\"a\":\"1\"}";
  const types::CRecord c_request(CloudInferTypeSupport.Request());
  CloudInferTypeSupport.Request().AsCStruct(c_request.get(), request);
  auto seq = (*client)->SendRequest(c_request.get());
  ASSERT_TRUE(seq.ok());
  const types::CRecord c_response(CloudInferTypeSupport.Response());
  const absl::Status got = (*client)->WaitForResponse(*seq, c_response.get(), absl::Seconds(30));
  CloudInfer_Response response;
  CloudInferTypeSupport.Response().FromCStruct(response, c_response.get());
  ASSERT_TRUE(got.ok()) << got;
  EXPECT_TRUE(response.success);
  EXPECT_EQ(response.reason, "trash");
  EXPECT_EQ(response.params, "{\"a\":\"1\"}");

  // Cancelling first lets Spin return, so that join does not block.
  spin.Cancel();
  spinner.join();
}

}  // namespace
}  // namespace kestrun::ros
