// Stored formats, wire facts and JSON forms of the cloud–robot schemas that
// records and peers rely on.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "cloud/arm_control.pb.h"
#include "cloud/live_control.pb.h"
#include "cloud/map_types.pb.h"
#include "cloud/quorin-canal.pb.h"
#include "cloud/robot_api_server.pb.h"
#include "cloud/robot_ota_server.pb.h"
#include "cloud/robot_ping.pb.h"
#include "cloud/robot_pty.pb.h"
#include "cloud/robot_tunnel.pb.h"
#include "cloud/session_manage.pb.h"
#include "cloud/trash_types.pb.h"
#include "cloud/lift_system_cloud.pb.h"

namespace {

using google::protobuf::Message;

// The schema file paths come from a generated include, one string per entry; the registry test
// checks names against this list.
constexpr const char* kSchemaFiles[] = {
#include "kestrun_proto_files.inc"
};

// "0a 00" -> the two bytes 0x0a 0x00.
std::string FromHex(std::string_view hex) {
  // Skips spaces and turns each following pair of characters into one byte; an empty string gives
  // no bytes.
  std::string out;
  for (size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    // std::stoi with base 16 reads the two characters as hex, so "f0" becomes the byte 240.
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}

// Writes each byte as two lower-case hex digits, separated by spaces with no leading space. An
// empty message therefore prints as "" and matches the case tables directly.
std::string ToHex(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char buf[4];
    std::snprintf(buf, sizeof buf, out.empty() ? "%02x" : " %02x", c);
    out += buf;
  }
  return out;
}

void SetPose(pose::Pose* p, double x, double y, double yaw) {
  p->set_x(x);
  p->set_y(y);
  p->set_yaw(yaw);
}

// LiftPoint and PoseVector are distinct types with one stored layout.
template <typename T>
class StoredPointPairTest : public ::testing::Test {};
using StoredPointPairs = ::testing::Types<robot_api_server::LiftPoint, robot_api_server::PoseVector>;
// The same test bodies run for both message types, which holds only while their fields share
// numbers and types.
TYPED_TEST_SUITE(StoredPointPairTest, StoredPointPairs);

// Each case is serialized and compared with its hex, then that hex is parsed into a fresh message
// and written again. This pins encoding, decoding and point presence together.
TYPED_TEST(StoredPointPairTest, EncodesByteForByteAndBack) {
  struct Case {
    const char* name;
    void (*fill)(TypeParam&);
    const char* hex;
  };
  // An empty point is still written as a key and a zero length, because presence of a message
  // field is kept. Negative zero is written because its bits are not all zero, even though it
  // compares equal to 0.0.
  const Case cases[] = {
      {"neither point", [](TypeParam&) {}, ""},
      {"start point at zero", [](TypeParam& m) { m.mutable_start_point(); }, "0a 00"},
      {"end point at zero", [](TypeParam& m) { m.mutable_end_point(); }, "12 00"},
      {"start X only", [](TypeParam& m) { m.mutable_start_point()->set_x(1.0); },
       "0a 09 09 00 00 00 00 00 00 f0 3f"},
      {"negative zero yaw", [](TypeParam& m) { m.mutable_end_point()->set_yaw(-0.0); },
       "12 09 19 00 00 00 00 00 00 00 80"},
      {"both points, every coordinate",
       [](TypeParam& m) {
         SetPose(m.mutable_start_point(), 1.0, 2.0, -0.5);
         SetPose(m.mutable_end_point(), -1.0, 0.25, 3.0);
       },
       "0a 1b 09 00 00 00 00 00 00 f0 3f 11 00 00 00 00 00 00 00 40 19 00 00 00 00 00 00 e0 bf "
       "12 1b 09 00 00 00 00 00 00 f0 bf 11 00 00 00 00 00 00 d0 3f 19 00 00 00 00 00 00 08 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeParam in;
    c.fill(in);
    const std::string bytes = in.SerializeAsString();
    EXPECT_EQ(ToHex(bytes), c.hex);
    TypeParam out;
    ASSERT_TRUE(out.ParseFromString(FromHex(c.hex)));
    EXPECT_EQ(out.has_start_point(), in.has_start_point());
    EXPECT_EQ(out.has_end_point(), in.has_end_point());
    EXPECT_EQ(out.SerializeAsString(), bytes);
  }
  TypeParam full;
  // Refills a message with the last case so that the size check covers every coordinate.
  cases[std::size(cases) - 1].fill(full);
  // Each point holds three 9-byte double fields, 27 bytes, plus one key byte and one length byte.
  // That makes 29 bytes per point and 58 for both.
  EXPECT_EQ(full.ByteSizeLong(), 58u);
}

// Bytes from other writers must decode. The rewritten form shows what the library keeps and in
// what order it writes it.
TYPED_TEST(StoredPointPairTest, DecodesWhatOtherWritersStore) {
  struct Case {
    const char* name;
    const char* stored;
    const char* rewritten;  // the bytes written back after decoding
  };
  // Points are rewritten in field-number order and unknown fields are kept. A submessage seen
  // twice merges field by field, and a repeated coordinate keeps its last value.
  const Case cases[] = {
      {"points in reverse order", "12 00 0a 00", "0a 00 12 00"},
      {"unknown field beside the points", "0a 00 18 07", "0a 00 18 07"},
      {"unknown field inside a point", "0a 02 20 01", "0a 02 20 01"},
      {"one point twice merges field by field",
       "0a 09 09 00 00 00 00 00 00 f0 3f 0a 09 11 00 00 00 00 00 00 00 40",
       "0a 12 09 00 00 00 00 00 00 f0 3f 11 00 00 00 00 00 00 00 40"},
      {"a later coordinate replaces an earlier one",
       "0a 09 09 00 00 00 00 00 00 f0 3f 0a 09 09 00 00 00 00 00 00 00 40",
       "0a 09 09 00 00 00 00 00 00 00 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeParam m;
    ASSERT_TRUE(m.ParseFromString(FromHex(c.stored)));
    EXPECT_EQ(ToHex(m.SerializeAsString()), c.rewritten);
  }
}

TEST(CloudWire, FieldsEncodeAsPeersExpect) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<Message>()> make;
    const char* hex;
  };
  // Each case pins one encoding fact a peer depends on; its hex is both the expected output and
  // the input for decoding.
  const Case cases[] = {
      {"heartbeat event",
       [] {
         auto m = std::make_unique<robot_api_server::WatchEvent>();
         m->set_eventtype(robot_api_server::EventHeartBeat);
         return m;
       },
       "10 03"},
      {"oneof bool switch_state false",
       [] {
         // Oneof members have explicit presence, so a false bool is still written, unlike the
         // plain bool case further down.
         auto m = std::make_unique<arm_control::ReqMassage>();
         m->set_switch_state(false);
         return m;
       },
       "10 00"},
      {"oneof bool lock false",
       [] {
         auto m = std::make_unique<arm_control::ReqMassage>();
         m->set_lock(false);
         return m;
       },
       "18 00"},
      {"oneof bool open_force_feedback false",
       [] {
         auto m = std::make_unique<arm_control::ReqMassage>();
         m->set_open_force_feedback(false);
         return m;
       },
       "40 00"},
      {"oneof bool enablePower false",
       [] {
         auto m = std::make_unique<robot_ping::MainArmRequestMsg>();
         m->set_enablepower(false);
         return m;
       },
       "10 00"},
      {"plain bool false is not written",
       [] {
         auto m = std::make_unique<session_manage::UpdateSessionStateResp>();
         m->set_active(false);
         return m;
       },
       ""},
      {"field 255 takes a two-byte key",
       [] {
         // Field 255 with the length-delimited wire type gives a key of 255 * 8 + 2 = 2042, which
         // needs two varint bytes.
         auto m = std::make_unique<robot_api_server::GenRobotInitConfigResp>();
         m->set_auth("x");
         return m;
       },
       "fa 0f 01 78"},
      {"robot version unknown is a three-byte varint",
       [] {
         auto m = std::make_unique<robot_api_server::CreateDeviceReq>();
         m->set_robotversion(device_info::ROBOT_VERSION_UNKNOWN);
         return m;
       },
       "18 ff ff 03"},
      {"station version zero is still the chosen member",
       [] {
         // A oneof member is written even at its zero value, because setting it selects the
         // member.
         auto m = std::make_unique<robot_api_server::CreateDeviceReq>();
         m->set_stationversion(quorin_base_station_manager::INTEGRATED_BASE_STATION_OLD_VERSION);
         return m;
       },
       "20 00"},
      {"terminal message of type ERROR without body",
       [] {
         auto m = std::make_unique<robot_pty::PtyMsg>();
         // Nothing is written, so under implicit presence ERROR must be the zero value of its
         // enum; the next case shows that the oneof body is written even at zero.
         m->set_type(robot_pty::PtyMsg::ERROR);
         return m;
       },
       ""},
      {"terminal error body SUCCESS",
       [] {
         auto m = std::make_unique<robot_pty::PtyMsg>();
         m->set_error(robot_pty::SUCCESS);
         return m;
       },
       "10 00"},
      {"environment map entry",
       [] {
         // A map entry is written as a nested message with the key as field 1 and the value as
         // field 2.
         auto m = std::make_unique<robot_pty::CreateSessionsRequest>();
         (*m->mutable_envs())["k"] = "v";
         return m;
       },
       "0a 06 0a 01 6b 12 01 76"},
      {"tunnel id declared first, written by number",
       [] {
         // Serialization follows field numbers rather than declaration order, so peer is written
         // before id.
         auto m = std::make_unique<robot_tunnel::Tunnel>();
         m->mutable_id()->set_uuid("\x01");
         m->mutable_peer();
         return m;
       },
       "0a 00 32 03 0a 01 01"},
      {"lift system outside its config oneof",
       [] {
         // lift_system lies outside the config oneof, so it is written along with the chosen
         // config member.
         auto m = std::make_unique<lift_system_cloud::LiftConfig>();
         m->set_lift_system(lift_system_cloud::WANGLONG);
         m->mutable_bjx_config();
         return m;
       },
       "08 01 1a 00"},
      {"zone without lift or guard points",
       [] {
         // Only map_id is set, so the absent lift and guard point fields write nothing.
         auto m = std::make_unique<robot_api_server::Zone>();
         m->set_map_id(1);
         return m;
       },
       "10 01"},
  };
  // The decoded message must serialize to the same bytes as the built one, which checks decoding
  // without comparing fields by hand.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Message> in = c.make();
    EXPECT_EQ(ToHex(in->SerializeAsString()), c.hex);
    std::unique_ptr<Message> out(in->New());
    ASSERT_TRUE(out->ParseFromString(FromHex(c.hex)));
    EXPECT_EQ(out->SerializeAsString(), in->SerializeAsString());
  }
}

// Setting control_state, which is outside the oneof, leaves the case unset. Setting jog_move then
// clears switch_state but leaves control_state alone.
TEST(CloudWire, OneofMemberReplacesTheOther) {
  arm_control::ReqMassage req;
  req.set_control_state(arm_control::manual_control);
  EXPECT_EQ(req.ReqBody_case(), arm_control::ReqMassage::REQBODY_NOT_SET);
  req.set_switch_state(false);
  EXPECT_EQ(req.ReqBody_case(), arm_control::ReqMassage::kSwitchState);
  req.mutable_jog_move()->set_joint1(2);
  EXPECT_EQ(req.ReqBody_case(), arm_control::ReqMassage::kJogMove);
  EXPECT_FALSE(req.switch_state());
  EXPECT_EQ(req.control_state(), arm_control::manual_control);

  robot_api_server::CreateDeviceReq device;
  EXPECT_EQ(device.DeviceVersion_case(), robot_api_server::CreateDeviceReq::DEVICEVERSION_NOT_SET);
  // Setting the station version after the robot version replaces it, so only the station field is
  // serialized.
  device.set_robotversion(device_info::ROBOT_VERSION_QUORIN_DVT2);
  device.set_stationversion(quorin_base_station_manager::INTEGRATED_BASE_STATION_UNKNOWN);
  EXPECT_EQ(device.DeviceVersion_case(), robot_api_server::CreateDeviceReq::kStationVersion);
  EXPECT_EQ(ToHex(device.SerializeAsString()), "20 ff ff 03");
}

TEST(CloudWire, DecodingKeepsWhatTheSchemaDoesNotName) {
  // An enum number without a name survives a round trip.
  robot_api_server::CreateDeviceReq device;
  ASSERT_TRUE(device.ParseFromString(FromHex("18 05")));
  EXPECT_EQ(static_cast<int>(device.robotversion()), 5);
  EXPECT_EQ(ToHex(device.SerializeAsString()), "18 05");

  // Field 8 of RobotStatusResp is not declared: kept as unknown.
  robot_api_server::RobotStatusResp status;
  // Re-serialization writes the known field first and the unknown one after it, so the output
  // order differs from the input.
  ASSERT_TRUE(status.ParseFromString(FromHex("40 07 48 02")));
  EXPECT_EQ(status.task_map_id(), 2);
  EXPECT_EQ(ToHex(status.SerializeAsString()), "48 02 40 07");

  // The same environment key twice: the last value wins.
  robot_pty::CreateSessionsRequest envs;
  ASSERT_TRUE(envs.ParseFromString(FromHex("0a 06 0a 01 6b 12 01 31 0a 06 0a 01 6b 12 01 32")));
  ASSERT_EQ(envs.envs().size(), 1u);
  EXPECT_EQ(envs.envs().at("k"), "2");

  // Unset enums read as their zero value.
  EXPECT_EQ(robot_ota_server::GetOTAStatusResp().result(), robot_ota_server::IN_OTA);
  EXPECT_EQ(lift_system_cloud::GetLiftRsp().status_code(), lift_system_cloud::SUCCESS);
}

TEST(CloudWire, DeprecatedServicesStillTravel) {
  robot_tunnel::Robot robot;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // Warnings are silenced only around the accessor calls to the deprecated field, which still
  // serializes and parses.
  robot.add_services()->set_name("pty");
  robot_tunnel::Robot out;
  ASSERT_TRUE(out.ParseFromString(robot.SerializeAsString()));
  ASSERT_EQ(out.services_size(), 1);
  EXPECT_EQ(out.services(0).name(), "pty");
#pragma GCC diagnostic pop
  EXPECT_EQ(ToHex(robot.SerializeAsString()), "12 05 0a 03 70 74 79");
  // The descriptor confirms the deprecated option, so the test keeps covering a field the schema
  // has marked.
  EXPECT_TRUE(robot_tunnel::Robot::descriptor()->FindFieldByName("services")->options().deprecated());
}

TEST(CloudJson, NamesAndValueForms) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<Message>()> make;
    const char* json;
  };
  // Each case fixes one rule of the protobuf JSON mapping: field names as their declared JSON
  // spellings, 64-bit integers as strings, Duration as seconds text, enums by name, and unset
  // values omitted.
  const Case cases[] = {
      {"polygon names",
       [] {
         auto m = std::make_unique<robot_api_server::Polygon>();
         m->set_disinfectant_mgl(3);
         m->set_haic_level(task_center::HAICLevel_clean);
         return m;
       },
       R"({"disinfectantMgL":3,"HAICLevel":"HAICLevel_clean"})"},
      {"zone text map id",
       [] {
         auto m = std::make_unique<robot_api_server::Zone>();
         m->set_map_id_str("m1");
         return m;
       },
       R"({"mapIdStr":"m1"})"},
      {"image keeps isBigendian",
       [] {
         auto m = std::make_unique<robot_api_server::Image>();
         m->set_isbigendian(1);
         return m;
       },
       R"({"isBigendian":1})"},
      {"int64 as text",
       [] {
         auto m = std::make_unique<robot_api_server::RobotStatusResp>();
         m->set_nm_timestamp(1700000000123);
         return m;
       },
       R"({"nmTimestamp":"1700000000123"})"},
      {"capitals kept",
       [] {
         auto m = std::make_unique<robot_api_server::UpsertTaskRecordReq>();
         m->set_robotid("r1");
         return m;
       },
       R"({"RobotId":"r1"})"},
      {"action request",
       [] {
         auto m = std::make_unique<robot_api_server::DoReq>();
         m->set_gid("g");
         return m;
       },
       R"({"Gid":"g"})"},
      {"map locations",
       [] {
         auto m = std::make_unique<robot_api_server::MapMetaData>();
         m->set_pgm_location("a");
         m->set_pbstream_location("b");
         return m;
       },
       R"({"PGMLocation":"a","PBStreamLocation":"b"})"},
      {"robot in query messages",
       [] {
         auto m = std::make_unique<robot_api_server::RobotStatusReq>();
         m->set_g_id("g");
         return m;
       },
       R"({"gId":"g"})"},
      {"duration as seconds text",
       [] {
         auto m = std::make_unique<live_control::KeepLiveTokenReq>();
         m->mutable_keep_time()->set_seconds(1);
         // 1 second plus 500000000 nanoseconds prints as "1.500s", with three fractional digits.
         m->mutable_keep_time()->set_nanos(500000000);
         return m;
       },
       R"({"keepTime":"1.500s"})"},
      {"nested session list",
       [] {
         auto m = std::make_unique<session_manage::ListSessionResp>();
         m->add_sessions();
         return m;
       },
       R"({"Sessions":[{}]})"},
      {"arm pose and jog move",
       [] {
         auto m = std::make_unique<arm_control::ReqMassage>();
         m->mutable_jog_move()->set_controltype(2);
         return m;
       },
       R"({"jogMove":{"ControlType":2}})"},
      {"arm pose position",
       [] {
         auto m = std::make_unique<arm_control::Pose>();
         m->mutable_position()->set_x(1.5);
         return m;
       },
       R"({"Position":{"x":1.5}})"},
      {"event acknowledgement",
       [] {
         auto m = std::make_unique<robot_api_server::WatchACK>();
         m->set_ack(7);
         m->set_status(robot_api_server::AckStatusAccepted);
         return m;
       },
       R"({"ack":"7","status":"AckStatusAccepted"})"},
  };
  // Each message is printed and compared with the expected JSON, then parsed back and compared by
  // its serialized bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Message> in = c.make();
    std::string json;
    ASSERT_TRUE(google::protobuf::util::MessageToJsonString(*in, &json).ok());
    EXPECT_EQ(json, c.json);
    std::unique_ptr<Message> out(in->New());
    ASSERT_TRUE(google::protobuf::util::JsonStringToMessage(c.json, out.get()).ok());
    EXPECT_EQ(out->SerializeAsString(), in->SerializeAsString());
  }
}

// Each listed schema must appear in the generated catalogue and be found in the generated
// descriptor pool. Each of its imports must also resolve by name to the very descriptor the file
// depends on.
TEST(CloudRegistry, EveryCloudRobotSchemaIsInTheCatalogue) {
  const char* const files[] = {
      "cloud/map_types.proto",          "cloud/task_types.proto",
      "cloud/trash_types.proto",        "cloud/version_types.proto",
      "cloud/device_info.proto",        "cloud/session_types.proto",
      "cloud/robot_api_server.proto",   "cloud/quorin-canal.proto",
      "cloud/rosproxy.proto",           "cloud/arm_control.proto",
      "cloud/robot_ping.proto",         "cloud/session_manage.proto",
      "cloud/robot_stream_video.proto", "cloud/live_control.proto",
      "cloud/live_manage.proto",        "cloud/robot_tunnel.proto",
      "cloud/robot_pty.proto",          "cloud/robot_trigger.proto",
      "cloud/robot_config_manage.proto", "cloud/robot_calibration_manage.proto",
      "cloud/robot_ota.proto",          "cloud/robot_ota_server.proto",
      "cloud/robot_upload_data.proto",  "cloud/robot_data_sync.proto",
      "cloud/robot_record.proto",       "cloud/lift_system_cloud.proto",
      "cloud/coverageplanninng.proto",  "cloud/pgm_process.proto",
  };
  // The generated pool holds the descriptors of the compiled-in schemas, so a lookup by path needs
  // no parsing.
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  for (const char* path : files) {
    SCOPED_TRACE(path);
    EXPECT_NE(std::find_if(std::begin(kSchemaFiles), std::end(kSchemaFiles),
                           [&](const char* f) { return std::string_view(f) == path; }),
              std::end(kSchemaFiles));
    const google::protobuf::FileDescriptor* file = pool->FindFileByName(path);
    // A missing file ends this path's checks, since its dependencies cannot be read.
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < file->dependency_count(); ++i) {
      EXPECT_EQ(pool->FindFileByName(file->dependency(i)->name()), file->dependency(i));
    }
  }
}

}  // namespace
