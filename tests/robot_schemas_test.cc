// Wire facts of the robot-side and cloud platform schemas that stored data and
// peers rely on: exact encodings, unknown fields and undeclared enum numbers
// kept, packed lists, service versions and JSON names.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/escaping.h"
#include "absl/strings/str_replace.h"
#include "cloud/cron_service.pb.h"
#include "cloud/meta_backend.pb.h"
#include "cloud/permission.pb.h"
#include "cloud/s3_server.pb.h"
#include "robot/base_station_common.pb.h"
#include "robot/base_station_manager.pb.h"
#include "robot/cleaning_component.pb.h"
#include "robot/diag_srv.pb.h"
#include "robot/map_transmission.pb.h"
#include "robot/pose.pb.h"
#include "robot/robot.pb.h"
#include "robot/task_center.pb.h"
#include "robot/temporary_docking_point.pb.h"
#include "robot/wc_clean_task.pb.h"
#include "utils/service_version.pb.h"

namespace {

namespace gp = ::google::protobuf;

// "09 00 .." -> bytes.
std::string Bytes(const char* spaced_hex) {
  // Spaces only group bytes for reading and are stripped before hex decoding.
  return absl::HexStringToBytes(absl::StrReplaceAll(spaced_hex, {{" ", ""}}));
}

// Comparing hex text makes a mismatch print readable bytes.
std::string Hex(const std::string& bytes) { return absl::BytesToHexString(bytes); }

pose::Pose MakePose(double x, double y, double yaw) {
  pose::Pose p;
  p.set_x(x);
  p.set_y(y);
  p.set_yaw(yaw);
  return p;
}

// A message built in code and the exact bytes it encodes to; decoding those
// bytes gives the same message back.
struct EncodingCase {
  const char* name;
  // A factory rather than a message, so every check starts from a freshly built instance of the
  // case's concrete type.
  std::function<std::unique_ptr<gp::Message>()> build;
  const char* bytes;
};

// Adapts a filler for one message type to the shared factory type, so one table holds cases of
// many messages. The filler is copied into the returned lambda.
template <typename T>
std::function<std::unique_ptr<gp::Message>()> Build(std::function<void(T&)> fill) {
  return [fill] {
    auto m = std::make_unique<T>();
    fill(*m);
    return m;
  };
}

// A case with no bytes expects every field at its default, and such fields are not written.
// Negative zero differs from zero in its sign and is therefore written.
const EncodingCase kEncodingCases[] = {
    {"zero pose is no bytes", Build<pose::Pose>([](pose::Pose&) {}), ""},
    {"negative zero yaw is written", Build<pose::Pose>([](pose::Pose& p) { p.set_yaw(-0.0); }),
     "19 00 00 00 00 00 00 00 80"},
    {"pose fields in number order", Build<pose::Pose>([](pose::Pose& p) { p = MakePose(1, 2, -1.5); }),
     "09 00 00 00 00 00 00 F0 3F  11 00 00 00 00 00 00 00 40  19 00 00 00 00 00 00 F8 BF"},
    {"empty pose list is no bytes", Build<pose::Poses>([](pose::Poses&) {}), ""},
    {"pose list keeps order and zero elements",
     Build<pose::Poses>([](pose::Poses& p) {
       *p.add_poses() = MakePose(1, 0, 0);
       // A default pose is still an element of the list and is written as an entry of length zero,
       // so the three elements keep their places.
       p.add_poses();
       *p.add_poses() = MakePose(0, 0, -0.0);
     }),
     "0A 09 09 00 00 00 00 00 00 F0 3F  0A 00  0A 09 19 00 00 00 00 00 00 00 80"},
    {"sub-status outside the declared blocks",
     Build<task_center::FsmStatus>([](task_center::FsmStatus& s) {
       // A number with no declared enum name is set by cast and must come back unchanged.
       s.set_sub_status(static_cast<task_center::EnumFsmSubStatus>(700));
     }),
     "10 BC 05"},
    {"packed doubles", Build<task_center::PoseRequest>([](task_center::PoseRequest& r) {
       r.add_dims(1);
       // Negative zero stays an element of the packed list, with its sign.
       r.add_dims(-0.0);
     }),
     "12 10 00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 00 80"},
    {"packed work steps keep order and duplicates",
     Build<wc_clean_task::WcCleanSubTaskDesc>([](wc_clean_task::WcCleanSubTaskDesc& d) {
       d.add_work_list(wc_clean_task::OPEN_TOILET_LID);
       d.add_work_list(wc_clean_task::TOILET_FLUSH);
       // The repeated step is written again in its place, because a packed list is neither sorted
       // nor deduplicated.
       d.add_work_list(wc_clean_task::OPEN_TOILET_LID);
       d.add_work_list(wc_clean_task::CLOSE_COMPARTMENT_DOOR);
     }),
     "3A 04 01 0D 01 2A"},
    {"empty zone set in a sub-task is written",
     Build<wc_clean_task::WcCleanSubTaskDesc>(
         [](wc_clean_task::WcCleanSubTaskDesc& d) { d.mutable_zone(); }),
     "12 00"},
    {"packed root causes", Build<diag_srv::DiagSrvResp>([](diag_srv::DiagSrvResp& r) {
       r.add_root_cause_list(1);
       // 300 needs two varint bytes, so the packed run's length counts bytes rather than elements.
       r.add_root_cause_list(300);
     }),
     "0A 03 01 AC 02"},
    {"wheel command alone, key of field 18 takes two bytes",
     Build<cleaning_component::CleaningComponentRequest>([](cleaning_component::CleaningComponentRequest& r) {
       // Setting only the wheel command leaves every other actuator absent, and a field number
       // above 15 needs a two-byte key.
       r.mutable_wheel_cmd()->set_cmd(cleaning_component::WheelCmd_Lock);
     }),
     "92 01 02 08 02"},
    {"all-zero LED inside a present LED command",
     Build<cleaning_component::CleaningComponentRequest>([](cleaning_component::CleaningComponentRequest& r) {
       // Touching the nested LED makes it and its parent present, so both are written though all
       // their fields are zero.
       r.mutable_led_cmd()->mutable_top_led();
     }),
     "82 01 02 0A 00"},
    {"outlet selector of two bits",
     Build<cleaning_component::MultiplexMotor>([](cleaning_component::MultiplexMotor& m) {
       m.set_select(static_cast<cleaning_component::MultiplexSelectEnum>(3));
     }),
     "10 03"},
    {"robot record with motor data only",
     Build<robot::RobotInfo>([](robot::RobotInfo& r) { r.mutable_motor_data()->set_seq(1); }), "1A 02 08 01"},
    {"undeclared station generation",
     Build<quorin_base_station_manager::BSMBaseStationMeta>([](quorin_base_station_manager::BSMBaseStationMeta& m) {
       // Station type 2 is set by cast as an undeclared generation and must survive the round
       // trip.
       m.set_station_type(static_cast<quorin_base_station_manager::StationType>(2));
     }),
     "18 02"},
    {"unknown station generation is 65535",
     Build<quorin_base_station_manager::BSMBaseStationMeta>([](quorin_base_station_manager::BSMBaseStationMeta& m) {
       // The declared unknown generation is large enough to need a three-byte varint.
       m.set_station_type(quorin_base_station_manager::INTEGRATED_BASE_STATION_UNKNOWN);
     }),
     "18 FF FF 03"},
    {"empty text identifier is present",
     Build<quorin_base_station_common::RequestHeader>(
         [](quorin_base_station_common::RequestHeader& h) { h.mutable_msg_id(); }),
     "0A 00"},
    {"valid time at the epoch is written",
     Build<quorin_temporary_docking_point::AllocTdpRsp>(
         [](quorin_temporary_docking_point::AllocTdpRsp& r) { r.mutable_valid_time(); }),
     "2A 00"},
    {"map upload skips field 7",
     Build<map_transmission::MapUploadInfo>([](map_transmission::MapUploadInfo& m) {
       m.mutable_compartment_chassis_id()->set_uuid("\x01");
       m.mutable_compartment_seg_id()->set_uuid("\x02");
     }),
     "32 03 0A 01 01  42 03 0A 01 02"},
    {"cron description is field 5",
     Build<crond_service::CreateCronTaskReq>([](crond_service::CreateCronTaskReq& r) { r.set_desc("d"); }),
     "2A 01 64"},
    {"temporary file kind is 255",
     Build<s3_server::S3UploadFileRequest>(
         [](s3_server::S3UploadFileRequest& r) { r.set_type(s3_server::S3typeTemp); }),
     "10 FF 01"},
    {"bare identifier as a request", Build<utils::UUID>([](utils::UUID& u) { u.set_uuid(std::string(16, '\x11')); }),
     "0A 10 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11"},
};

TEST(RobotSchemasWire, EncodesExactlyAndDecodesBack) {
  // Every case is checked four ways: the exact bytes come out, the expected bytes parse, the
  // parsed message equals the built one, and it encodes back to the same bytes.
  for (const EncodingCase& c : kEncodingCases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<gp::Message> built = c.build();
    const std::string want = Bytes(c.bytes);
    std::string got;
    ASSERT_TRUE(built->SerializeToString(&got));
    EXPECT_EQ(Hex(got), Hex(want));
    // New() makes an empty message of the built message's own type, so parsing needs no type named
    // here.
    std::unique_ptr<gp::Message> decoded(built->New());
    ASSERT_TRUE(decoded->ParseFromString(want));
    EXPECT_TRUE(gp::util::MessageDifferencer::Equals(*decoded, *built));
    EXPECT_EQ(Hex(decoded->SerializeAsString()), Hex(want));
  }
}

TEST(RobotSchemasWire, NegativeZeroYawKeepsItsSign) {
  pose::Pose p;
  ASSERT_TRUE(p.ParseFromString(Bytes("19 00 00 00 00 00 00 00 80")));
  // Negative zero compares equal to 0.0, so only signbit proves the sign survived decoding.
  EXPECT_EQ(p.yaw(), 0.0);
  EXPECT_TRUE(std::signbit(p.yaw()));
}

TEST(RobotSchemasWire, PoseDecodingTakesAnyOrderAndTheLastOccurrence) {
  pose::Pose p;
  // The fields arrive out of number order and x arrives twice. Parsing keeps the last x, and
  // re-encoding writes fields in number order and leaves out y at its default.
  ASSERT_TRUE(p.ParseFromString(
      Bytes("19 00 00 00 00 00 00 08 40  09 00 00 00 00 00 00 F0 3F  09 00 00 00 00 00 00 14 40")));
  EXPECT_EQ(p.x(), 5);
  EXPECT_EQ(p.y(), 0);
  EXPECT_EQ(p.yaw(), 3);
  EXPECT_EQ(Hex(p.SerializeAsString()), Hex(Bytes("09 00 00 00 00 00 00 14 40  19 00 00 00 00 00 00 08 40")));
}

TEST(RobotSchemasWire, PoseKeepsAnUnknownFieldAndWritesItBack) {
  // Field 4 is not declared in Pose, so it is kept as an unknown varint of 7. It is written back
  // after the known fields, which reproduces the stored bytes exactly.
  const std::string stored = Bytes("09 00 00 00 00 00 00 F0 3F  11 00 00 00 00 00 00 00 40  20 07");
  pose::Pose p;
  ASSERT_TRUE(p.ParseFromString(stored));
  EXPECT_EQ(p.x(), 1);
  EXPECT_EQ(p.y(), 2);
  EXPECT_EQ(p.yaw(), 0);
  const gp::UnknownFieldSet& unknown = p.GetReflection()->GetUnknownFields(p);
  ASSERT_EQ(unknown.field_count(), 1);
  EXPECT_EQ(unknown.field(0).number(), 4);
  EXPECT_EQ(unknown.field(0).varint(), 7u);
  EXPECT_EQ(Hex(p.SerializeAsString()), Hex(stored));
}

// Absent nested records decode as absent, not as zero records.
TEST(RobotSchemasWire, OnlyTheSetActuatorIsPresent) {
  cleaning_component::CleaningComponentRequest r;
  // The wheel command arrives as an empty nested record yet counts as present. ListFields reports
  // only set fields, so it is the single entry.
  ASSERT_TRUE(r.ParseFromString(Bytes("92 01 00")));
  EXPECT_TRUE(r.has_wheel_cmd());
  std::vector<const gp::FieldDescriptor*> present;
  r.GetReflection()->ListFields(r, &present);
  ASSERT_EQ(present.size(), 1u);
  EXPECT_EQ(present[0]->name(), "wheel_cmd");
  EXPECT_EQ(present[0]->number(), 18);
}

TEST(RobotSchemasWire, PackedListsAlsoDecodeElementByElement) {
  wc_clean_task::WcCleanSubTaskDesc d;
  // The same steps sent one key per element are accepted, and re-encoding packs them into one run.
  ASSERT_TRUE(d.ParseFromString(Bytes("38 01 38 0D 38 01")));
  ASSERT_EQ(d.work_list_size(), 3);
  EXPECT_EQ(d.work_list(1), wc_clean_task::TOILET_FLUSH);
  EXPECT_EQ(Hex(d.SerializeAsString()), Hex(Bytes("3A 03 01 0D 01")));

  diag_srv::DiagSrvResp r;
  // Root causes arrive once unpacked and once packed; both forms append in order, giving 5 then 6.
  ASSERT_TRUE(r.ParseFromString(Bytes("08 05 0A 01 06")));
  ASSERT_EQ(r.root_cause_list_size(), 2);
  EXPECT_EQ(r.root_cause_list(0), 5);
  EXPECT_EQ(r.root_cause_list(1), 6);
}

TEST(RobotSchemasWire, MapKeepsTheLastEntryOfAKey) {
  // Two entries with key "a": the second one's bucket wins.
  meta_backend::ListS3ServersResponse r;
  ASSERT_TRUE(r.ParseFromString(Bytes("0A 09 0A 01 61 12 04 22 02 62 31  0A 09 0A 01 61 12 04 22 02 62 32")));
  // Duplicate map keys collapse into a single entry.
  ASSERT_EQ(r.s3servers_size(), 1);
  EXPECT_EQ(r.s3servers().at("a").bucket(), "b2");
}

struct VersionCase {
  const char* service;
  const char* version;
  bool has_get_version;
};

// The version is an option extension on the service descriptor, read from the generated pool. Only
// the map service also declares a GetVersion method.
TEST(RobotSchemasServices, VersionsReadBackFromTheRegistry) {
  const VersionCase cases[] = {
      {"map_transmission.MapTransmission", "20250707100300", true},
      {"permission_service.PermissionService", "20240314110000", false},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.service);
    const gp::ServiceDescriptor* service = gp::DescriptorPool::generated_pool()->FindServiceByName(c.service);
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(service->options().HasExtension(utils::service_version));
    EXPECT_EQ(service->options().GetExtension(utils::service_version), c.version);
    EXPECT_EQ(service->FindMethodByName("GetVersion") != nullptr, c.has_get_version);
  }
  // The other services of these files carry no version.
  const gp::ServiceDescriptor* meta = meta_backend::Metadata::descriptor()->file()->service(0);
  // service(0) is taken from the file that declares Metadata, and its options lack the extension
  // entirely.
  EXPECT_FALSE(meta->options().HasExtension(utils::service_version));
}

// Method names and their order come from the descriptor exactly as declared, lower case included,
// and the count pins that no method was added.
TEST(RobotSchemasServices, ManagerMethodsAreLowerCase) {
  const gp::ServiceDescriptor* service =
      gp::DescriptorPool::generated_pool()->FindServiceByName("quorin_base_station_manager.BaseStationManager");
  ASSERT_NE(service, nullptr);
  ASSERT_EQ(service->method_count(), 3);
  EXPECT_EQ(service->method(0)->name(), "alloc");
  EXPECT_EQ(service->method(1)->name(), "keep");
  EXPECT_EQ(service->method(2)->name(), "free");
}

struct JsonNameCase {
  const gp::Descriptor* type;
  const char* field;
  const char* json;
};

// No field here declares its own json_name, so json_name() is derived from the field name. Each
// underscore is dropped and the letter after it upper-cased while the other letters are kept, so
// r_g_b_duty becomes rGBDuty and X stays X.
TEST(RobotSchemasJson, FieldsTakeTheDefaultJsonNames) {
  const JsonNameCase cases[] = {
      {pose::Pose::descriptor(), "X", "X"},
      {pose::Pose::descriptor(), "yaw", "yaw"},
      {task_center::ActionZone::descriptor(), "map_id_str", "mapIdStr"},
      {task_center::ActionZone::descriptor(), "disinfectant_mgL", "disinfectantMgL"},
      {task_center::ActionZone::descriptor(), "HAIC_level", "HAICLevel"},
      {cleaning_component::LedBaseCommand::descriptor(), "r_g_b_duty", "rGBDuty"},
      {map_transmission::MapUploadInfo::descriptor(), "CreatedAt", "CreatedAt"},
      {crond_service::CreateCronTaskReq::descriptor(), "CrondCreateTime", "CrondCreateTime"},
      {meta_backend::Metadata::descriptor(), "s3ObjKey", "s3ObjKey"},
  };
  for (const JsonNameCase& c : cases) {
    SCOPED_TRACE(c.field);
    const gp::FieldDescriptor* field = c.type->FindFieldByName(c.field);
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->has_json_name());
    EXPECT_EQ(field->json_name(), c.json);
  }
}

TEST(RobotSchemasJson, PoseUsesItsNamesAsWritten) {
  std::string json;
  // JSON output uses those derived names, so X and Y keep their capitals and whole doubles print
  // without a fraction. Parsing that text gives back an equal pose.
  ASSERT_TRUE(gp::util::MessageToJsonString(MakePose(1, 2, 3), &json).ok());
  EXPECT_EQ(json, R"({"X":1,"Y":2,"yaw":3})");
  pose::Pose back;
  ASSERT_TRUE(gp::util::JsonStringToMessage(R"({"X":1,"Y":2,"yaw":3})", &back).ok());
  EXPECT_TRUE(gp::util::MessageDifferencer::Equals(back, MakePose(1, 2, 3)));
}

}  // namespace
