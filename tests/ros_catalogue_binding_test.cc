// The generated catalogue against what the robot's interface package promises:
// sizes and order of the registrations, defaults that reach nested poses,
// members of the C records alone, and deep copies of message lists.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "quorin_protocol/msg/DetectedWastes.hpp"
#include "quorin_protocol/msg/ObjectList.hpp"
#include "quorin_protocol/msg/SlamLocalizationInitial.hpp"
#include "quorin_protocol/msg/TrashInfo.hpp"
#include "quorin_protocol/msg/Trashes.hpp"
#include "quorin_protocol/srv/ArmGrab.hpp"
#include "quorin_protocol/srv/ArmMoveJoints.hpp"
#include "quorin_protocol/srv/ArmSinglePoint.hpp"
#include "quorin_protocol/srv/CheckWbcInfo.hpp"
#include "ros/types/typemap.h"
#include "tests/ros_types_test.h"

namespace {
namespace typemap = ::kestrun::typemap;
namespace types = ::kestrun::types;

using kestrun::ros_types_test::CRecord;
using kestrun::ros_types_test::EnsureRosTypesRegistered;
namespace msg = quorin_protocol::msg;
namespace srv = quorin_protocol::srv;

// Copies exactly `size` bytes from the C string, so the result does not depend on a terminator in
// `data`.
std::string Text(const rosidl_runtime_c__String& s) { return std::string(s.data, s.size); }

// An identity pose has a zero position and the quaternion (0, 0, 0, 1). A merely zeroed struct
// would have w = 0, so this check tells real defaults apart from zeroed memory.
void ExpectIdentity(const geometry_msgs::msg::Pose& pose) {
  EXPECT_EQ(pose.position.x, 0.0);
  EXPECT_EQ(pose.position.y, 0.0);
  EXPECT_EQ(pose.position.z, 0.0);
  EXPECT_EQ(pose.orientation.x, 0.0);
  EXPECT_EQ(pose.orientation.y, 0.0);
  EXPECT_EQ(pose.orientation.z, 0.0);
  EXPECT_EQ(pose.orientation.w, 1.0);
}

// Counts each type once per "pkg/folder" prefix, then checks the totals against the expected
// package sizes.
TEST(CatalogueRegistration, HoldsEveryTypeOfEveryPackageUnderTwoKeys) {
  EnsureRosTypesRegistered();
  std::map<std::string, size_t> message_keys;  // "pkg/msg" or "pkg/srv" -> keys
  for (const auto& [key, value] : typemap::MessageRegistrations()) {
    // Only long keys have two different slashes. For "std_msgs/msg/Bool", find gives 8 and rfind
    // gives 12, so it counts under "std_msgs/msg". "std_msgs/Bool" has one slash and is skipped,
    // so no type is counted twice.
    const size_t slash = key.find('/');
    const size_t last = key.rfind('/');
    if (slash != last) ++message_keys[key.substr(0, last)];
  }
  // The common packages add up to 2 + 30 + 30 + 27 + 3 = 92, the figure reused in the total below.
  const std::map<std::string, size_t> want = {
      {"builtin_interfaces/msg", 2}, {"std_msgs/msg", 30},        {"geometry_msgs/msg", 30},
      {"sensor_msgs/msg", 27},       {"diagnostic_msgs/msg", 3}, {"quorin_protocol/msg", 80},
      {"quorin_protocol/srv", 158},
  };
  EXPECT_EQ(message_keys, want);
  // Every message type, and every request or response record of a service, is registered under two
  // keys. The 158 records are the request and response of the 79 services counted on the next
  // line.
  EXPECT_EQ(typemap::MessageRegistrations().size(), 2u * (92 + 80 + 158));
  EXPECT_EQ(typemap::ServiceRegistrations().size(), 2u * 79);
}

// Position of a key among the registrations of one map.
template <typename Registrations>
size_t IndexOf(const Registrations& registrations, const std::string& key) {
  // A linear scan of the ordered registration pairs.
  for (size_t i = 0; i < registrations.size(); ++i) {
    if (registrations[i].first == key) return i;
  }
  // On a missing key the test is marked failed, and 0 is returned so the comparisons that follow
  // still run.
  ADD_FAILURE() << key << " is not registered";
  return 0;
}

TEST(CatalogueRegistration, FollowsTheByteOrderOfTheNames) {
  EnsureRosTypesRegistered();
  const auto& messages = typemap::MessageRegistrations();
  std::vector<std::string> quorin_messages;
  for (const auto& [key, value] : messages) {
    // rfind with position 0 only matches at the start, so this is a prefix test that collects only
    // the long keys of the package's messages.
    if (key.rfind("quorin_protocol/msg/", 0) == 0) quorin_messages.push_back(key);
  }
  ASSERT_FALSE(quorin_messages.empty());
  // Registration follows byte order of the names, so the first and last long keys are the smallest
  // and largest message names.
  EXPECT_EQ(quorin_messages.front(), "quorin_protocol/msg/AdjustmentPosture");
  EXPECT_EQ(quorin_messages.back(), "quorin_protocol/msg/WaterSupply");

  const auto& services = typemap::ServiceRegistrations();
  // "CheckIKSolutions" is a prefix of "CheckIKSolutionsParallel", so its long key must come before
  // the short key of the longer name.
  EXPECT_LT(IndexOf(services, "quorin_protocol/srv/CheckIKSolutions"),
            IndexOf(services, "quorin_protocol/CheckIKSolutionsParallel"));
  // Upper-case 'U' (0x55) sorts before lower-case 'd' (0x64), so byte order puts
  // ArmUpdatePlanSceneMap first, which a case-insensitive order would not.
  EXPECT_LT(IndexOf(services, "quorin_protocol/srv/ArmUpdatePlanSceneMap"),
            IndexOf(services, "quorin_protocol/ArmdhParas"));
  // Service records sort together with the service names. 'P' (0x50) is below '_' (0x5F), so the
  // Parallel response comes before the plain request.
  EXPECT_LT(IndexOf(messages, "quorin_protocol/srv/CheckIKSolutionsParallel_Response"),
            IndexOf(messages, "quorin_protocol/CheckIKSolutions_Request"));
  // The common packages come first, quorin_protocol last.
  EXPECT_LT(IndexOf(messages, "diagnostic_msgs/msg/KeyValue"), IndexOf(messages, "quorin_protocol/AdjustmentPosture"));
  // builtin_interfaces is registered before std_msgs, whatever the names' byte order.
  EXPECT_LT(IndexOf(messages, "builtin_interfaces/msg/Time"), IndexOf(messages, "std_msgs/Bool"));
}

TEST(CatalogueRegistration, ServiceRecordsAreTheServicesOwn) {
  EnsureRosTypesRegistered();
  // The request support reached through the service must be the same object as the standalone
  // record support, not a copy.
  const types::MessageTypeSupport* request = &srv::ArmMoveJointsTypeSupport.Request();
  EXPECT_EQ(request, &srv::ArmMoveJoints_RequestTypeSupport);
  EXPECT_EQ(&srv::ArmMoveJoints_Request().GetTypeSupport(), request);
  // Both the short and the long key resolve to that same pointer.
  EXPECT_EQ(typemap::FindMessage("quorin_protocol/ArmMoveJoints_Request"), request);
  EXPECT_EQ(typemap::FindMessage("quorin_protocol/srv/ArmMoveJoints_Request"), request);
  EXPECT_EQ(typemap::FindService("quorin_protocol/ArmMoveJoints"), &srv::ArmMoveJointsTypeSupport);
}

TEST(CatalogueDefaults, NestedPosesStartWithWOne) {
  const msg::TrashInfo info = msg::NewTrashInfo();
  ExpectIdentity(info.map_pose);
  ExpectIdentity(info.grab_pose);
  ExpectIdentity(info.obb_pose);
  EXPECT_EQ(info.class_id, 0);
  EXPECT_FALSE(info.is_transparent);
  // obb_size is a plain vector and starts at zero, unlike the poses.
  EXPECT_EQ(info.obb_size.x, 0.0);

  const msg::ObjectList objects = msg::NewObjectList();
  EXPECT_TRUE(objects.data.empty());
  EXPECT_TRUE(objects.sensor_name.data.empty());

  msg::DetectedWastes wastes = msg::NewDetectedWastes();
  EXPECT_TRUE(wastes.goal_poses.empty());

  const msg::SlamLocalizationInitial slam = msg::NewSlamLocalizationInitial();
  ExpectIdentity(slam.initial_pose.pose.pose);
  // The covariance array is all zeros; only the nested pose gets w = 1.
  for (double c : slam.initial_pose.pose.covariance) EXPECT_EQ(c, 0.0);

  srv::ArmGrab_Request grab = srv::NewArmGrab_Request();
  ExpectIdentity(grab.target_pose);
  ExpectIdentity(grab.obb_pose);
  EXPECT_EQ(grab.cmd, 0);
  EXPECT_EQ(grab.trash_type, 0);

  // Every field touched here must return to its default after SetDefaults.
  grab.cmd = 4;
  grab.trash_type = 2;
  grab.target_pose.orientation.w = 0.5;
  grab.obb_pose.position.x = 3;
  grab.obb_size.z = 1;
  grab.SetDefaults();
  CRecord want(srv::ArmGrab_RequestTypeSupport);
  CRecord got(srv::ArmGrab_RequestTypeSupport);
  // A freshly created request converted to a C record is the reference, and the two C records are
  // compared member by member.
  srv::ArmGrab_RequestTypeSupport.AsCStruct(want.get(), srv::NewArmGrab_Request());
  srv::ArmGrab_RequestTypeSupport.AsCStruct(got.get(), grab);
  kestrun::ros_types_test::ExpectSameContent(srv::ArmGrab_RequestTypeSupport.TypeSupport()->members, want.get(),
                                             got.get());
}

TEST(CatalogueClone, MessageListElementsAreIndependent) {
  msg::Trashes source = msg::NewTrashes();
  // Both elements start as copies of one default Trash. Only the first is then given image data.
  source.trashes.resize(2, msg::NewTrash());
  source.trashes[0].img.data = {1, 2, 3};
  source.trashes[0].img.encoding = "rgb8";
  msg::Trashes copy = source.Clone();
  ASSERT_EQ(copy.trashes.size(), 2u);
  EXPECT_EQ(copy.trashes[0].img.data, source.trashes[0].img.data);
  // Writing through the clone must leave the source's bytes and encoding unchanged, which shows
  // the clone copied the nested vectors and strings.
  copy.trashes[0].img.data[0] = 9;
  copy.trashes[0].img.encoding = "mono8";
  EXPECT_EQ(source.trashes[0].img.data, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(source.trashes[0].img.encoding, "rgb8");

  std::vector<msg::Trash> slice;
  // The slice helper fills the destination vector with clones of the source elements.
  msg::CloneTrashSlice(slice, source.trashes);
  EXPECT_EQ(slice.size(), 2u);
  EXPECT_EQ(slice[0].img.encoding, "rgb8");
}

// constrained_space exists only in the C struct. AsCStruct must leave it as it found it, while
// still writing the record's members.
TEST(CatalogueCOnlyMembers, ArmMoveJointsKeepsConstrainedSpace) {
  srv::ArmMoveJoints_Request request = srv::NewArmMoveJoints_Request();
  request.cmd = 2;
  request.target_joints.data = {0.1, 0.2};
  // Trying both values shows the member is kept rather than overwritten by one constant.
  for (bool before : {false, true}) {
    SCOPED_TRACE(before);
    CRecord c(srv::ArmMoveJoints_RequestTypeSupport);
    // CRecord hands back untyped storage, so it is cast to the generated C struct to reach its
    // members.
    auto* joints = static_cast<quorin_protocol__srv__ArmMoveJoints_Request*>(c.get());
    joints->constrained_space = before;
    srv::ArmMoveJoints_RequestTypeSupport.AsCStruct(joints, request);
    EXPECT_EQ(joints->constrained_space, before);
    EXPECT_EQ(joints->cmd, 2);
    EXPECT_EQ(joints->target_joints.data.size, 2u);
  }
}

TEST(CatalogueCOnlyMembers, CheckWbcInfoGoalIndexIsNeitherReadNorWritten) {
  CRecord in(srv::CheckWbcInfo_ResponseTypeSupport);
  auto* c = static_cast<quorin_protocol__srv__CheckWbcInfo_Response*>(in.get());
  c->success = true;
  ASSERT_TRUE(rosidl_runtime_c__String__assign(&c->errmsg, "busy"));
  // goal_index is set to 7 on the C side only, so the check below can show that 7 does not survive
  // the round trip.
  c->goal_index = 7;
  c->goal.pose.position.x = 1.5;
  ASSERT_TRUE(rosidl_runtime_c__String__assign(&c->goal.header.frame_id, "map"));
  c->wbc = true;

  srv::CheckWbcInfo_Response record;
  srv::CheckWbcInfo_ResponseTypeSupport.FromCStruct(record, c);
  CRecord fresh_record(srv::CheckWbcInfo_ResponseTypeSupport);
  // The value a freshly created C record holds for goal_index. The round trip must yield this
  // value, not 7, because the record never carried it and AsCStruct does not write it.
  const int32_t created = static_cast<quorin_protocol__srv__CheckWbcInfo_Response*>(fresh_record.get())->goal_index;

  CRecord out(srv::CheckWbcInfo_ResponseTypeSupport);
  srv::CheckWbcInfo_ResponseTypeSupport.AsCStruct(out.get(), record);
  auto* back = static_cast<quorin_protocol__srv__CheckWbcInfo_Response*>(out.get());
  EXPECT_EQ(back->goal_index, created);
  EXPECT_TRUE(back->success);
  EXPECT_EQ(Text(back->errmsg), "busy");
  EXPECT_EQ(back->goal.pose.position.x, 1.5);
  EXPECT_EQ(Text(back->goal.header.frame_id), "map");
  EXPECT_TRUE(back->wbc);
}

TEST(CatalogueCOnlyMembers, ArmSinglePointKeepsItsOwnFlagOnly) {
  srv::ArmSinglePoint_Request request = srv::NewArmSinglePoint_Request();
  request.f_constrained_space = true;
  request.cmd = "go";
  CRecord c(srv::ArmSinglePoint_RequestTypeSupport);
  auto* point = static_cast<quorin_protocol__srv__ArmSinglePoint_Request*>(c.get());
  // Set before conversion to show that AsCStruct leaves this C-only member at 11, while
  // f_constrained_space, which the record does carry, is written.
  point->goal_index = 11;
  srv::ArmSinglePoint_RequestTypeSupport.AsCStruct(point, request);
  EXPECT_TRUE(point->f_constrained_space);
  EXPECT_EQ(point->goal_index, 11);

  srv::ArmSinglePoint_Request back;
  srv::ArmSinglePoint_RequestTypeSupport.FromCStruct(back, point);
  EXPECT_TRUE(back.f_constrained_space);
  EXPECT_EQ(back.cmd, "go");
}

}  // namespace
