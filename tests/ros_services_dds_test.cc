// Catalogue service types served and called over loopback DDS through ros/:
// nested records, lists of records, images and point clouds, an empty request,
// and the C-only members, which travel on the wire but not in the records.
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "kestrun_ros_register_all.h"
#include "quorin_protocol/srv/ArmMoveJoints.hpp"
#include "quorin_protocol/srv/CheckIKSolutionsParallel.hpp"
#include "quorin_protocol/srv/CheckWbcInfo.hpp"
#include "quorin_protocol/srv/DetectTrash.hpp"
#include "quorin_protocol/srv/GetPointCloud.hpp"
#include "quorin_protocol/srv/TrashCloud.hpp"
#include "ros/binding/service.h"
#include "ros/rcl/context.h"
#include "ros/rcl/node.h"
#include "ros/rmw/service_client.h"
#include "ros/testing/domains.h"
#include "tests/ros_types_test_support.h"

namespace kestrun::ros_types_test {

void EnsureRosTypesRegistered() {
  static const bool once = (kestrun::humble_msgs::RegisterAllRosTypes(), true);
  (void)once;
}

namespace {

constexpr uint32_t kDomain = kestrun::ros::testing::domains::kCatalogueServices;

struct ServiceCase {
  const char* name;
  const types::ServiceTypeSupport* ts;
  std::vector<std::string> request_c_only;
  std::vector<std::string> response_c_only;
};

// One node serving every case, one client per call.
class CatalogueServices : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ROS_LOCALHOST_ONLY", "1", 1);
    unsetenv("CYCLONEDDS_URI");
    auto args = ros::ParseArguments({"--ros-args", "--log-level", "INFO"});
    ASSERT_TRUE(args.ok());
    auto context = ros::Context::Init(*args, ros::ContextOptions{ros::ClockType::kRosTime, kDomain});
    ASSERT_TRUE(context.ok());
    auto node = ros::Node::Create(*context, "catalogue_server", "/");
    ASSERT_TRUE(node.ok()) << node.status();
    node_ = *std::move(node);
    auto participant = ros::dds::Participant::Create(kDomain);
    ASSERT_TRUE(participant.ok());
    participant_ = *participant;
  }

  void TearDown() override {
    if (spinner_.joinable()) {
      spin_.Cancel();
      spinner_.join();
    }
  }

  std::unique_ptr<ros::Node> node_;
  std::shared_ptr<ros::dds::Participant> participant_;
  ros::SpinContext spin_;
  std::thread spinner_;
};

TEST_F(CatalogueServices, EveryFieldCrossesTheWireBothWays) {
  const ServiceCase cases[] = {
      {"detect_trash", &quorin_protocol::srv::DetectTrashTypeSupport, {}, {}},
      {"get_point_cloud", &quorin_protocol::srv::GetPointCloudTypeSupport, {}, {}},
      {"trash_cloud", &quorin_protocol::srv::TrashCloudTypeSupport, {}, {}},
      {"arm_move_joints", &quorin_protocol::srv::ArmMoveJointsTypeSupport, {"constrained_space"}, {}},
      {"check_wbc_info", &quorin_protocol::srv::CheckWbcInfoTypeSupport, {}, {"goal_index"}},
      {"check_ik_solutions_parallel", &quorin_protocol::srv::CheckIKSolutionsParallelTypeSupport, {}, {}},
  };

  // The server checks each request against what the client filled in (less
  // the C-only members, which the records do not carry) and answers with a
  // response built from a filled C record.
  for (const ServiceCase& c : cases) {
    const types::ServiceTypeSupport& ts = *c.ts;
    auto service = ros::Service::Create(
        *node_, c.name, ts, ros::ServiceOptions{},
        [&c, &ts](const ros::ServiceInfo&, types::Message& request, ros::ServiceResponseSender sender) {
          const ros_MessageMembers* req_members = ts.TypeSupport()->members->request;
          CRecord want(ts.Request());
          FillCRecord(req_members, want.get(), Fill::kMixed);
          CRecord got(ts.Request());
          ts.Request().AsCStruct(got.get(), request);
          ExpectSameContent(req_members, want.get(), got.get(), c.request_c_only);

          CRecord reply(ts.Response());
          FillCRecord(ts.TypeSupport()->members->response, reply.get(), Fill::kHigh);
          std::unique_ptr<types::Message> response = ts.Response().New();
          ts.Response().FromCStruct(*response, reply.get());
          EXPECT_TRUE(sender.SendResponse(*response).ok());
        });
    ASSERT_TRUE(service.ok()) << c.name << ": " << service.status();
  }
  spinner_ = std::thread([this] { EXPECT_TRUE(node_->Spin(spin_).ok()); });

  for (const ServiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const types::ServiceTypeSupport& ts = *c.ts;
    auto client = ros::dds::ServiceClient::Create(participant_, std::string("/") + c.name, ts.TypeSupport());
    ASSERT_TRUE(client.ok()) << client.status();
    ASSERT_TRUE((*client)->WaitForService(absl::Seconds(30)));

    CRecord request(ts.Request());
    FillCRecord(ts.TypeSupport()->members->request, request.get(), Fill::kMixed);
    auto seq = (*client)->SendRequest(request.get());
    ASSERT_TRUE(seq.ok()) << seq.status();

    CRecord got(ts.Response());
    ASSERT_TRUE((*client)->WaitForResponse(*seq, got.get(), absl::Seconds(30)).ok());
    CRecord want(ts.Response());
    FillCRecord(ts.TypeSupport()->members->response, want.get(), Fill::kHigh);
    // A C-only member is not in the record, so the reply carries the value
    // that a fresh C record holds, not the one filled in on the server.
    ExpectSameContent(ts.TypeSupport()->members->response, want.get(), got.get(), c.response_c_only);
    for (const std::string& name : c.response_c_only) {
      const ros_MessageMember* m = FindMember(ts.TypeSupport()->members->response, name);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(*reinterpret_cast<const int32_t*>(static_cast<const char*>(got.get()) + m->offset), 0) << name;
    }
  }
}

}  // namespace
}  // namespace kestrun::ros_types_test
