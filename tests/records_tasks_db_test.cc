// The task, report, work order, dirt-detection, alert, diagnostic and
// reminder records and their list filters against a real database server:
// every table created from its record's columns, every record round-tripped
// through INSERT and SELECT, and every list filter's conditions run as the
// WHERE clause of a SELECT over rows chosen to show what they select.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cloud/operate_alert.orm.h"
#include "cloud/operate_daily_report.orm.h"
#include "cloud/operate_diagnostic.orm.h"
#include "cloud/operate_msg_remind.orm.h"
#include "cloud/operate_sub_task.orm.h"
#include "cloud/operate_task.orm.h"
#include "cloud/operate_task_report.orm.h"
#include "cloud/operate_task_schedule.orm.h"
#include "cloud/operate_water_data.orm.h"
#include "cloud/operate_work_order.orm.h"
#include "google/protobuf/util/message_differencer.h"
#include "gtest/gtest.h"
#include "orm/list_filters/operate_daily_report.h"
#include "orm/list_filters/operate_diagnostic.h"
#include "orm/list_filters/operate_msg_remind.h"
#include "orm/list_filters/operate_sub_task.h"
#include "orm/list_filters/operate_task.h"
#include "orm/list_filters/operate_task_report.h"
#include "orm/list_filters/operate_task_schedule.h"
#include "orm/testing/database.h"
#include "orm/testing/filter_selections.h"
#include "orm/testing/ids.h"
#include "orm/testing/text_format.h"
#include "robot_libs/ormtype/uuid.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::Context;
using ::kestrun::orm::testing::Database;
using ::kestrun::orm::testing::ExpectSelections;
using ::kestrun::orm::testing::RecordOf;
namespace db = ::kestrun::orm::testing;

// Identifier n (orm/testing/ids.h) in text format.
std::string U(int n) { return db::IdText(n); }

// The message that `text` describes (orm/testing/text_format.h).
template <typename M>
M Parse(const std::string& text) {
  return db::ParseText<M>(text);
}

// Each test gets its own connection and creates all nineteen tables first; the round-trip helpers
// assert exact row counts, so they rely on every table holding only the rows the test itself put
// there.
class RecordsTasksDb : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works on a partial set of
  // tables.
  void SetUp() override {
    absl::StatusOr<std::unique_ptr<Database>> connected = Database::Connect();
    ASSERT_TRUE(connected.ok()) << connected.status();
    // Moves the connection out of the StatusOr, so the fixture owns it for the rest of the test.
    db_ = *std::move(connected);
    // The braced list evaluates every CreateTable call, left to right, before any status is
    // checked, so a failing create does not stop the later ones; the loop then reports the first
    // failure.
    for (absl::Status st : {
             db::CreateTable<TaskScheduleORM>(*db_),
             db::CreateTable<SubTaskORM>(*db_),
             db::CreateTable<TaskORM>(*db_),
             db::CreateTable<SubTaskRelationORM>(*db_),
             db::CreateTable<TaskReportORM>(*db_),
             db::CreateTable<SubTaskReportORM>(*db_),
             db::CreateTable<SubTaskTraceORM>(*db_),
             db::CreateTable<DailyReportORM>(*db_),
             db::CreateTable<RobotDailyReportORM>(*db_),
             db::CreateTable<WorkOrderORM>(*db_),
             db::CreateTable<DirtyDetectDataORM>(*db_),
             db::CreateTable<AlertORM>(*db_),
             db::CreateTable<DeviceAlertTimeORM>(*db_),
             db::CreateTable<DiagEventInfoORM>(*db_),
             db::CreateTable<LastDiagEventTimeORM>(*db_),
             db::CreateTable<SmsTemplateORM>(*db_),
             db::CreateTable<MsgDefinitionORM>(*db_),
             db::CreateTable<NotifyConfigORM>(*db_),
             db::CreateTable<NotifyRecordORM>(*db_),
         }) {
      // Returns from SetUp at the first failed status; later failures go unreported.
      ASSERT_TRUE(st.ok()) << st;
    }
  }

  // Inserts the message that `text` describes, leaving the columns in `omit`
  // to their database defaults.
  template <typename E>
  void Put(const std::string& text, absl::Span<const std::string_view> omit = {}) {
    // An empty text gives the empty message, as the empty round trips use.
    const E message = Parse<E>(text);
    // An ASSERT in a helper only returns from the helper, so the calling test keeps running after
    // a failed Put and fails later on the row count.
    absl::StatusOr<RecordOf<E>> record = ToORM(message, Context());
    ASSERT_TRUE(record.ok()) << record.status();
    // Columns named in `omit` take their database defaults: passing {"id"} lets the database pick
    // the key.
    absl::Status st = db::Insert(*db_, *record, omit);
    ASSERT_TRUE(st.ok()) << st;
  }

  // Every row of E's table, as messages.
  template <typename E>
  std::vector<E> All() {
    // Reads every row of the record type with no WHERE clause.
    absl::StatusOr<std::vector<RecordOf<E>>> rows = db::Select<RecordOf<E>>(*db_);
    // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void.
    EXPECT_TRUE(rows.ok()) << rows.status();
    std::vector<E> out;
    // On a failed select the result is empty, so the caller's row-count check fails instead of
    // reading garbage.
    if (!rows.ok()) return out;
    for (const RecordOf<E>& r : *rows) {
      // Each row goes back through the record's own conversion; a row that fails is reported and
      // dropped, which shrinks the returned count.
      absl::StatusOr<E> m = r.ToPB(Context());
      EXPECT_TRUE(m.ok()) << m.status();
      if (m.ok()) out.push_back(*std::move(m));
    }
    return out;
  }

  // A message written in full reads back as `want_text` (by default as it was written).
  template <typename E>
  void ExpectRoundTrip(const std::string& text, const std::string& want_text = "") {
    // Names the message type in failures, since one test round-trips many types.
    SCOPED_TRACE(E::descriptor()->name());
    Put<E>(text);
    const std::vector<E> rows = All<E>();
    // One Put on a table that started empty must give exactly one row.
    ASSERT_EQ(rows.size(), 1u);
    // An empty want_text means "as written"; SubTask passes a second text because its repeated
    // work_list has no column.
    const E want = Parse<E>(want_text.empty() ? text : want_text);
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(rows[0], want))
        << "got:  " << rows[0].ShortDebugString() << "\nwant: " << want.ShortDebugString();
  }

  // An empty message stored with the key left to the database reads back
  // as the conversions alone make it (zero identifiers, empty stored
  // messages, absent times), with a key of the database's own.
  template <typename E>
  void ExpectEmptyRoundTrip() {
    SCOPED_TRACE(E::descriptor()->name());
    // The empty text and the omitted "id" column make every stored value come from the conversion
    // or the database default.
    Put<E>("", {"id"});
    const std::vector<E> rows = All<E>();
    ASSERT_EQ(rows.size(), 1u);
    // The expected message never touches the database: the empty message goes through ToORM and
    // straight back through ToPB.
    absl::StatusOr<E> want = ToORM(E(), Context())->ToPB(Context());
    ASSERT_TRUE(want.ok()) << want.status();
    E got = rows[0];
    // Matches by lowercase name, so the key is found whether the message spells it "Id" or "id".
    const google::protobuf::FieldDescriptor* key = E::descriptor()->FindFieldByLowercaseName("id");
    // A key that is a message must come back set; an int64 key passes whatever its value, and the
    // end of the next test checks integer keys separately.
    EXPECT_TRUE(got.GetReflection()->HasField(got, key) ||
                key->type() == google::protobuf::FieldDescriptor::TYPE_INT64);
    // Both keys are cleared before comparing, because the database chose the stored key and the
    // conversion cannot predict it.
    got.GetReflection()->ClearField(&got, key);
    want->GetReflection()->ClearField(&*want, key);
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(got, *want))
        << "got:  " << got.ShortDebugString() << "\nwant: " << want->ShortDebugString();
  }

  // Owned for the test's lifetime; every helper uses this one connection.
  std::unique_ptr<Database> db_;
};

// ---------------------------------------------------------------- records

TEST_F(RecordsTasksDb, EveryRecordRoundTripsThroughItsTable) {
  // Times keep microseconds in their columns, so none here is finer.
  const std::string t = "{ seconds: 1700000000 nanos: 123456000 }";
  // TaskSchedule with edge values: a non-ASCII name, a negative CronTime and IsDisabled, a
  // duration whose seconds and nanos are both negative, and CycleTimes at the int64 maximum
  // 2^63-1. Its time has 123456000 nanos, which is 123456 microseconds exactly, so storage loses
  // nothing.
  ExpectRoundTrip<TaskSchedule>("Id " + U(1) + " TaskId " + U(2) + " RobotId " + U(3) +
                                R"( Name: "nightly é" CronTime: -5 CronInterval: 86400 )"
                                "ScheduleType: ScheduleTypeNormal CreatedAt " +
                                t + " NextVersion " + U(4) + " IsDisabled: -1 CustomerId " + U(5) +
                                " RunDura { seconds: -3600 nanos: -5 } RunType: ScheduleRunTypeCycle CycleTimes: "
                                "9223372036854775807");
  // The repeated work list has no column: only its stored form comes back.
  const std::string sub_task = "Id " + U(1) + " Type: SubTaskDescTypeStation" + R"( Desc: "sink")" + " ZoneID " + U(2) +
                               " CreatedAt " + t + " NextVersion " + U(3) + " SegID " + U(4) + " SegSetId " + U(5) +
                               " WcCleanSubTaskType: URINAL_GROUND stay_seconds: 30 CompartmentId " + U(6) +
                               " toilet_work_list { work_list: [OPEN_TOILET_LID, 40, TOILET_FLUSH] }";
  // The read-back message is `sub_task` without work_list, while toilet_work_list, a stored
  // message, keeps every entry including the bare 40.
  ExpectRoundTrip<SubTask>(sub_task + " work_list: [PICK_TRASH, RETRACT_ARM, TOILET_FLUSH]", sub_task);
  // 1.5, -2.25 and 3.125 are exact binary fractions, so the observation point compares equal after
  // storage; WcCleanTaskType is written as a bare 7.
  ExpectRoundTrip<Task>("Id " + U(1) + R"( Name: "lobby" Type: TaskTypeCruise MapId )" + U(2) + " CreatedAt " + t +
                        " NextVersion " + U(3) + " CustomerId " + U(4) +
                        " WcCleanTaskType: 7 ObservationPoint { X: 1.5 Y: -2.25 yaw: 3.125 } RobotId " + U(5) +
                        R"( Cron: "0 3 * * *" TimeZone: "Asia/Tokyo" ScheduleType: ScheduleTypeUnknow )"
                        "RunType: ScheduleRunTypeOnce IsDisabled: Able IsTemplate: true ImmediateTaskSourceId " +
                        U(6) +
                        " comp_clean_mode: COMPARTMENT_CLEAN_MODE_INSPECT demo_mode: true "
                        "vlm_large_dirt_recognize: true");
  // A negative order and a set DeletedAt both survive the trip.
  ExpectRoundTrip<SubTaskRelation>("task_id " + U(2) + " sub_task_id " + U(3) + " order: -7 DeletedAt " + t + " Id " +
                                   U(1));
  // Times at both ends: zero seconds, and 253402300799 seconds with 999999000 nanos, the largest
  // Timestamp cut to microseconds. The duration's single nanosecond must also come back, so
  // durations are not cut to microseconds.
  ExpectRoundTrip<TaskReport>("id " + U(1) + " created_at " + t + " deleted_at " + t + " customer_id " + U(2) +
                              " task_schedule_id " + U(3) +
                              " start_time { seconds: 0 } finish_time { seconds: 253402300799 nanos: 999999000 } "
                              R"(status: TaskReportStatusFail type: BsTaskTypeSelfClean fail_message: "jammed" )"
                              "device_id " +
                              U(4) + " execution_time { seconds: 5400 nanos: 1 }");
  // An empty fail_message, a negative power cost, and cover points that include an empty pose and
  // a pose with only yaw.
  ExpectRoundTrip<SubTaskReport>(
      "id " + U(1) + " created_at " + t + " task_report_id " + U(2) + " sub_task_id " + U(3) + " start_time " + t +
      R"( status: TaskReportStatusDone Type: SubTaskDescTypeClean Desc: "d" clean_area: 12.5 fail_message: "" )"
      "water_cost: 30 power_cost: -2 execution_time { seconds: 1 } "
      "cover_points { poses { X: 1 Y: 2 yaw: 3 } poses {} poses { yaw: -1 } }");
  // An integer key written directly as 42, and a Y of 1e300, which must survive its column
  // unchanged.
  ExpectRoundTrip<SubTaskTrace>("id: 42 sub_task_report_id " + U(2) + " timestamp " + t +
                                " pose { X: -0.5 Y: 1e300 yaw: 0 }");
  // The stored map holds one filled entry and one empty entry; both come back.
  ExpectRoundTrip<DailyReport>("id " + U(1) + " customer_id " + U(2) + " start_time " + t + " finish_time " + t +
                               " sub_task_maps { sub_task_map { zone_id " + U(3) + " sub_task_report_id " + U(4) +
                               R"( zone_name: "west" } sub_task_map {} } clean_area: 0.25 clean_duration: 3600 )"
                               "clean_times: 2");
  ExpectRoundTrip<RobotDailyReport>("id " + U(1) + " robot_id " + U(2) + " daily_report_id " + U(3) +
                                    R"( water_cost: 1 power_cost: 2 supply_duration: 3 self_clean_duration: 4 )"
                                    R"(robot_name: "r-1")");
  // Identifiers inside a stored message travel unchecked, 15 bytes too.
  ExpectRoundTrip<WorkOrder>("Id " + U(1) + R"( Type: WorkOrderTypeRepair Desc: "leak" Creater )" + U(2) +
                             " CreatedAt " + t + " DeviceId " + U(3) + " CustomerId " + U(4) +
                             R"( Status: WorkOrderStatusProcessing UpdatedAt )" + t +
                             R"( Phone: "+81 3" Materials { uuids )" + U(5) +
                             R"( uuids { uuid: "fifteen bytes.." } } name: "n" Principal: "p")");
  // S3Key and S3Bucket are plain text columns here; nothing reads the storage service.
  ExpectRoundTrip<DirtyDetectData>("Id " + U(1) + " CreatedAt " + t + R"( Type: stubborn_dirty S3Key: "k/1" )" +
                                   R"(S3Bucket: "b" TaskId )" + U(2) + " RobotId " + U(3) +
                                   R"( RobotName: "r" ContentLength: 4096)");
  // OriginalMessage holds JSON with escaped quotes, which must come back byte for byte.
  ExpectRoundTrip<Alert>("Id " + U(1) + " AlertTime " + t +
                         R"( ErrCode: "E1" OriginalMessage: "{\"a\":1}" AlertMessage: "m" AlertLevel: CUSTOMER )" +
                         R"(DeviceName: "dev" DeviceId )" + U(2) +
                         R"( ServiceName: "svc" LogId: "l" ExceptionLevel: P3)");
  ExpectRoundTrip<DeviceAlertTime>("Id " + U(1) + " LastAlertTime " + t + R"( DeviceName: "dev")");
  // Sets every field, including two times besides occur_time and the enum fields used by the list
  // filter tests below.
  ExpectRoundTrip<DiagEventInfo>("id " + U(1) +
                                 " event_id: 1234 level: LEVEL_SLIGHT model: MODEL_SYSTEMD_MONITOR "
                                 "occur_time " +
                                 t + R"( event_desc: "lidar" status: EXIST_STATUS failure_type: CURRENT device_id )" +
                                 U(2) + R"( device_name: "dn" recover_time )" + t + " create_time " + t +
                                 R"( event_influence: "i" CustomerId )" + U(3) +
                                 R"( handle_advise: "h" visible_level: FAE)");
  ExpectRoundTrip<LastDiagEventTime>("id " + U(1) + " last_diag_event_time " + t + " device_id " + U(2) +
                                     " type: CURRENT");
  // template_id is free text, the same value the SmsTemplate filter test looks up.
  ExpectRoundTrip<SmsTemplate>("id " + U(1) + " customer_id " + U(2) + R"( template_id: "SMS_1" created_at )" + t);
  // deleted 3 is stored and read back as is; the MsgDefinition filter test below shows any nonzero
  // mark hides a row from listing.
  ExpectRoundTrip<MsgDefinition>("id " + U(1) + " customer_id " + U(2) +
                                 R"( name: "n" msg: "m" deleted: 3 created_at )" + t +
                                 R"( notify_content: "c" sms_template_id: "s" vms_template_id: "v")");
  // device_id is text here, not an identifier, and deleted 1 marks the setting as deleted.
  ExpectRoundTrip<NotifyConfig>("id " + U(1) + " customer_id " + U(2) +
                                R"( phone_number: "110" device_id: "dev-9" notify_type: NOTIFY_TYPE_VOICE_AND_SMS )"
                                "msg_def_id " +
                                U(3) + " deleted: 1 created_at " + t);
  // Two notify enums and both template texts must keep their own columns.
  ExpectRoundTrip<NotifyRecord>("id " + U(1) + " created_at " + t + " message_id " + U(2) + " config_id " + U(3) +
                                " notified_at " + t +
                                R"( notified: NOTIFIED_STATUS_VOICE_AND_SMS error_message: "e" phone_number: "p" )"
                                R"(notify_type: NOTIFY_TYPE_VOICE_FALLBACK sms_template_id: "s" vms_template_id: "v")");
}

// Each table gets one empty row first; the two lines after the list then add a second trace row.
TEST_F(RecordsTasksDb, EmptyRecordsTakeTheirKeysFromTheDatabase) {
  ExpectEmptyRoundTrip<TaskSchedule>();
  ExpectEmptyRoundTrip<SubTask>();
  ExpectEmptyRoundTrip<Task>();
  ExpectEmptyRoundTrip<SubTaskRelation>();
  ExpectEmptyRoundTrip<TaskReport>();
  ExpectEmptyRoundTrip<SubTaskReport>();
  ExpectEmptyRoundTrip<SubTaskTrace>();
  ExpectEmptyRoundTrip<DailyReport>();
  ExpectEmptyRoundTrip<RobotDailyReport>();
  ExpectEmptyRoundTrip<WorkOrder>();
  ExpectEmptyRoundTrip<DirtyDetectData>();
  ExpectEmptyRoundTrip<Alert>();
  ExpectEmptyRoundTrip<DeviceAlertTime>();
  ExpectEmptyRoundTrip<DiagEventInfo>();
  ExpectEmptyRoundTrip<LastDiagEventTime>();
  ExpectEmptyRoundTrip<SmsTemplate>();
  ExpectEmptyRoundTrip<MsgDefinition>();
  ExpectEmptyRoundTrip<NotifyConfig>();
  ExpectEmptyRoundTrip<NotifyRecord>();
  // The trace keys count up.
  Put<SubTaskTrace>("", {"id"});
  // The trace table now holds the empty row from its round trip and this one.
  const std::vector<SubTaskTrace> traces = All<SubTaskTrace>();
  ASSERT_EQ(traces.size(), 2u);
  // The second integer key the database hands out is one more than the first.
  EXPECT_EQ(traces[0].id() + 1, traces[1].id());
}

// Checks that a SubTaskReport's cover points fill exactly the blob column's capacity, and that
// both the conversion and the database refuse anything larger.
TEST_F(RecordsTasksDb, CoverPointsFillTheirBlobColumnAndNoMore) {
  pose::Poses full;
  // The asserted sizes show a full pose costs 29 bytes inside Poses and a pose without yaw 20:
  // 2255 × 29 = 65395, plus 7 × 20 = 140, gives 65535.
  for (int i = 0; i < 2255; ++i) {
    pose::Pose* p = full.add_poses();
    p->set_x(1);
    p->set_y(2);
    p->set_yaw(3);
  }
  for (int i = 0; i < 7; ++i) {
    pose::Pose* p = full.add_poses();
    p->set_x(1);
    p->set_y(2);
  }
  ASSERT_EQ(full.ByteSizeLong(), 65535u);  // the column's capacity

  // Parsed from text so the report has a key; its cover points are then replaced whole.
  SubTaskReport report = Parse<SubTaskReport>("id " + U(1));
  *report.mutable_cover_points() = full;
  absl::StatusOr<SubTaskReportORM> record = ToORM(report, Context());
  ASSERT_TRUE(record.ok()) << record.status();
  // The blob at full capacity must be accepted.
  ASSERT_TRUE(db::Insert(*db_, *record).ok());
  const std::vector<SubTaskReport> rows = All<SubTaskReport>();
  ASSERT_EQ(rows.size(), 1u);
  // The read-back poses equal the written ones, so nothing was cut at the column's limit.
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(rows[0].cover_points(), full));

  // 2,260 full poses no longer fit: the conversion refuses them rather than
  // let the database cut or refuse them.
  pose::Poses over;
  // 2260 × 29 = 65540 bytes, five beyond the column.
  for (int i = 0; i < 2260; ++i) {
    pose::Pose* p = over.add_poses();
    p->set_x(1);
    p->set_y(2);
    p->set_yaw(3);
  }
  ASSERT_EQ(over.ByteSizeLong(), 65540u);
  report = Parse<SubTaskReport>("id " + U(2));
  *report.mutable_cover_points() = over;
  // The conversion itself must fail, before any database call.
  absl::StatusOr<SubTaskReportORM> refused = ToORM(report, Context());
  ASSERT_FALSE(refused.ok());
  // The error message names the field, so a caller can tell which column was too large.
  EXPECT_NE(refused.status().message().find("cover_points"), std::string::npos) << refused.status();

  // The database refuses one byte beyond the column's capacity as well.
  SubTaskReportORM raw = *record;
  // The copy gets a key built from sixteen bytes, the last one 3, rather than the stored row's
  // key.
  raw.Id = *::kestrun::ormtype::UUID::FromBytes(std::string(15, '\0') + '\3');
  // Sets the blob field directly, skipping the conversion's size check: 65536 bytes, one more than
  // the column holds.
  raw.CoverPoints = std::string(65536, '\x0a');
  EXPECT_FALSE(db::Insert(*db_, raw).ok());
  // The refused insert left no row behind; only the first report remains.
  EXPECT_EQ(All<SubTaskReport>().size(), 1u);
}

// ---------------------------------------------------------------- list filters

// Identifier n as 36 characters of text.
std::string UText(int n) { return ::kestrun::ormtype::UUID::FromBytes(db::IdBytes(n))->String(); }

// Rows are written as text, each @n standing for identifier n, and each case lists the rows its
// filter selects by the n of their Id. An absent filter selects everything, but an empty filter
// selects only row 2, the one stored without a ScheduleType.
TEST(RecordsTasksDbFilters, TaskSchedule) {
  // ScheduleTypeUnknow is still bound as a condition, so no row matches it.
  ExpectSelections<TaskSchedule>(BeforeListTaskSchedule,
                                 {"Id @1 TaskId @10 ScheduleType: ScheduleTypeNormal", "Id @2 TaskId @10",
                                  "Id @3 TaskId @11 ScheduleType: ScheduleTypeNormal RobotId @20"},
                                 {
                                     {"no filter", "", {1, 2, 3}},
                                     {"present filter selects immediate schedules", "filter {}", {2}},
                                     {"task and type", "filter { TaskId @10 ScheduleType: ScheduleTypeNormal }", {1}},
                                     {"robot and type", "filter { RobotId @20 ScheduleType: ScheduleTypeNormal }", {3}},
                                     {"unknown type is bound too", "filter { ScheduleType: ScheduleTypeUnknow }", {}},
                                 });
}

// The ids list must work with two and with three identifiers; @9 belongs to no row, and an empty
// list selects nothing rather than everything.
TEST(RecordsTasksDbFilters, SubTask) {
  // NextVersion @0 matches rows 1 and 3, stored without one; the type in the last case is ignored,
  // since row 2 has none and is still selected.
  ExpectSelections<SubTask>(
      BeforeListSubTask, {"Id @1 ZoneID @10", "Id @2 ZoneID @11 NextVersion @30", "Id @3 ZoneID @11"},
      {
          {"no filter", "", {1, 2, 3}},
          {"empty filter", "filter {}", {1, 2, 3}},
          // The "(?)" form filled with two and with three identifiers, and with none.
          {"two ids", "filter { ids { uuids @1 uuids @3 } }", {1, 3}},
          {"three ids within a zone", "filter { ids { uuids @3 uuids @2 uuids @9 } ZoneID @11 }", {2, 3}},
          {"empty ids match nothing", "filter { ids {} }", {}},
          // The zero identifier selects the rows stored without a next version.
          {"zero next version", "filter { NextVersion @0 }", {1, 3}},
          {"next version, type not read", "filter { NextVersion @30 type: SubTaskDescTypeStation }", {2}},
      });
}

// An empty filter keeps only row 1, the one without a ScheduleType; ScheduleTypeUnknow drops the
// type condition. The name is a pattern, so "lobby_a" also matches "lobbyXa", while "hall" stays
// out.
TEST(RecordsTasksDbFilters, Task) {
  ExpectSelections<Task>(BeforeListTask,
                         {R"(Id @1 Name: "lobby_a" IsDisabled: Able)",
                          R"(Id @2 Name: "lobbyXa" ScheduleType: ScheduleTypeNormal IsDisabled: Disabled)",
                          R"(Id @3 Name: "hall" ScheduleType: ScheduleTypeNormal IsDisabled: Able CustomerId @40)"},
                         {
                             {"no filter", "", {1, 2, 3}},
                             {"present filter selects immediate tasks", "filter {}", {1}},
                             {"any schedule type", "filter { ScheduleType: ScheduleTypeUnknow }", {1, 2, 3}},
                             {"underscore of the name is a wildcard",
                              R"(filter { ScheduleType: ScheduleTypeUnknow Name: "lobby_a" })",
                              {1, 2}},
                             {"enabled", "filter { ScheduleType: ScheduleTypeUnknow IsDisabled: Able }", {1, 3}},
                             {"customer", "filter { ScheduleType: ScheduleTypeNormal CustomerId @40 }", {3}},
                         });
}

// A present filter hides row 2, whose DeletedAt is set; IsDeleted true selects only that row. For
// the same reason, task @10 selects row 1 alone even though row 2 shares that task.
TEST(RecordsTasksDbFilters, SubTaskRelationTestsTheDeletionMark) {
  ExpectSelections<SubTaskRelation>(BeforeListSubTaskRelation,
                                    {"Id @1 task_id @10 sub_task_id @20 order: 1",
                                     "Id @2 task_id @10 sub_task_id @21 order: 2 DeletedAt { seconds: 1700000000 }",
                                     "Id @3 task_id @11 sub_task_id @20 order: 1"},
                                    {
                                        {"no filter", "", {1, 2, 3}},
                                        {"present filter hides deleted relations", "filter {}", {1, 3}},
                                        {"deleted", "filter { IsDeleted: true }", {2}},
                                        {"task", "filter { task_id @10 }", {1}},
                                        {"sub-task and task", "filter { sub_task_id @20 task_id @11 }", {3}},
                                    });
}

// Bounds 100 and 300 are exclusive and leave only 200; moving them just outside selects all three,
// equal bounds select nothing, and a single bound adds no condition. An empty device list adds no
// condition, unlike SubTask's empty ids; device_id and device_ids both apply, so @50 within {50,
// 51} selects row 1.
TEST(RecordsTasksDbFilters, TaskReportBoundsAreExclusive) {
  ExpectSelections<TaskReport>(
      BeforeListTaskReport,
      {"id @1 start_time { seconds: 100 } device_id @50 customer_id @40",
       "id @2 start_time { seconds: 200 } device_id @51",
       "id @3 start_time { seconds: 300 } device_id @52 task_schedule_id @60"},
      {
          {"empty filter", "filter {}", {1, 2, 3}},
          {"bounds on two rows", "filter { start_time { seconds: 100 } finish_time { seconds: 300 } }", {2}},
          {"bounds just outside",
           "filter { start_time { seconds: 99 } finish_time { seconds: 300 nanos: 1000 } }",
           {1, 2, 3}},
          {"equal bounds", "filter { start_time { seconds: 200 } finish_time { seconds: 200 } }", {}},
          {"one bound alone", "filter { start_time { seconds: 150 } }", {1, 2, 3}},
          {"devices", "filter { device_ids { uuids @50 uuids @52 } }", {1, 3}},
          {"empty device list", "filter { device_ids {} }", {1, 2, 3}},
          {"device and devices", "filter { device_id @50 device_ids { uuids @50 uuids @51 } }", {1}},
          {"customer", "filter { customer_id @40 }", {1}},
          {"schedule", "filter { task_schedule_id @60 }", {3}},
      });
}

// Both conditions apply together: report @10 and sub-task @20 hold only in row 1.
TEST(RecordsTasksDbFilters, SubTaskReport) {
  ExpectSelections<SubTaskReport>(
      BeforeListSubTaskReport,
      {"id @1 task_report_id @10 sub_task_id @20", "id @2 task_report_id @10 sub_task_id @21",
       "id @3 task_report_id @11 sub_task_id @20"},
      {
          {"empty filter", "filter {}", {1, 2, 3}},
          {"task report", "filter { task_report_id @10 }", {1, 2}},
          {"task report and sub-task", "filter { task_report_id @10 sub_task_id @20 }", {1}},
      });
}

// The sub-task report condition selects rows 5 and 7; the timestamp field adds no condition.
TEST(RecordsTasksDbFilters, SubTaskTrace) {
  // Integer keys, here equal to the trace's seconds.
  ExpectSelections<SubTaskTrace>(
      BeforeListSubTaskTrace,
      {"id: 5 sub_task_report_id @1 timestamp { seconds: 5 } pose { X: 1 }",
       "id: 6 sub_task_report_id @2 timestamp { seconds: 6 }", "id: 7 sub_task_report_id @1 timestamp { seconds: 7 }"},
      {
          {"sub-task report", "filter { sub_task_report_id @1 }", {5, 7}},
          {"timestamp adds nothing", "filter { timestamp { seconds: 6 } }", {5, 6, 7}},
      });
}

// Row 1 sits exactly on the start bound and row 3 exactly on the end bound, and both are excluded;
// widening each bound by one second keeps customer @40's two rows. A finish bound alone adds no
// condition.
TEST(RecordsTasksDbFilters, DailyReportBoundsAreExclusive) {
  ExpectSelections<DailyReport>(
      BeforeListDailyReport,
      {"id @1 customer_id @40 start_time { seconds: 86400 }", "id @2 customer_id @40 start_time { seconds: 172800 }",
       "id @3 customer_id @41 start_time { seconds: 172800 nanos: 1000 }"},
      {
          {"bounds on two rows",
           "filter { start_time { seconds: 86400 } finish_time { seconds: 172800 nanos: 1000 } }",
           {2}},
          {"customer within bounds",
           "filter { customer_id @40 start_time { seconds: 86399 } finish_time { seconds: 172801 } }",
           {1, 2}},
          {"one bound alone", "filter { finish_time { seconds: 1 } }", {1, 2, 3}},
      });
}

// Both ids apply together; an absent filter selects every row.
TEST(RecordsTasksDbFilters, RobotDailyReport) {
  ExpectSelections<RobotDailyReport>(BeforeListRobotDailyReport,
                                     {"id @1 robot_id @50 daily_report_id @1", "id @2 robot_id @51 daily_report_id @1",
                                      "id @3 robot_id @50 daily_report_id @2"},
                                     {
                                         {"daily report", "filter { daily_report_id @1 }", {1, 2}},
                                         {"robot and daily report", "filter { robot_id @50 daily_report_id @2 }", {3}},
                                         {"no filter", "", {1, 2, 3}},
                                     });
}

TEST(RecordsTasksDbFilters, DiagEventInfo) {
  // Level and module 100 are used to lift those conditions; this is why only row 1, whose level
  // and module are unset, passes the empty filter. Row 3, the only CURRENT event, appears only
  // when failure_type CURRENT is asked for.
  const std::string any = "failure_level: 100 failure_model: 100 ";
  // Search matches the device identifier in plain, URN or braced text, or a pattern over device
  // name, description and event number: "arm" finds "arm_7" and "lidar arm mount", "47" finds
  // 4711, and "b_se" finds "base". Row 1's occurrence at exactly 100 passes the start bound alone;
  // creation time 2000 passes the "since" bound of 2000.
  ExpectSelections<DiagEventInfo>(
      BeforeListDiagEventInfo,
      {R"(id @1 device_id @50 device_name: "arm_7" event_desc: "gripper" event_id: 4711 occur_time { seconds: 100 } )"
       "create_time { seconds: 1000 }",
       R"(id @2 device_id @51 device_name: "base" event_desc: "lidar arm mount" event_id: 12 )"
       "occur_time { seconds: 200 } create_time { seconds: 2000 } level: LEVEL_IMPORTANT status: EXIST_STATUS",
       R"(id @3 device_id @52 CustomerId @40 device_name: "base2" event_desc: "x" event_id: 947 )"
       "occur_time { seconds: 300 } create_time { seconds: 3000 } failure_type: CURRENT model: MODEL_ROBOT"},
      {
          {"no filter", "", {1, 2, 3}},
          // History events of level and module 0 only.
          {"empty filter", "filter {}", {1}},
          {"any level and module", "filter { " + any + "}", {1, 2}},
          {"current events of one module", "filter { failure_type: CURRENT failure_level: 100 failure_model: 3 }", {3}},
          {"customer", "filter { " + any + "failure_type: CURRENT CustomerId @40 }", {3}},
          {"devices", "filter { " + any + "device_ids { uuids @50 uuids @51 } }", {1, 2}},
          {"empty device list", "filter { " + any + "device_ids {} }", {1, 2}},
          // The occurrence range is exclusive, the creation bound inclusive.
          {"occurrence range",
           "filter { " + any + "query_start_time { seconds: 100 } query_end_time { seconds: 300 } }",
           {2}},
          {"occurrence start alone", "filter { " + any + "query_start_time { seconds: 100 } }", {1, 2}},
          {"created since", "filter { " + any + "last_diag_event_time { seconds: 2000 } }", {2}},
          {"event number", "filter { " + any + "event_id: 12 }", {2}},
          {"level", "filter { failure_level: 2 failure_model: 100 }", {2}},
          {"status", "filter { " + any + "status: EXIST_STATUS }", {2}},
          // Search by identifier text: the device, in any of its forms.
          {"search by identifier", "filter { " + any + "search: \"" + UText(51) + "\" }", {2}},
          {"search by URN", "filter { " + any + "search: \"urn:uuid:" + UText(50) + "\" }", {1}},
          {"search by braced identifier", "filter { " + any + "search: \"{" + UText(50) + "}\" }", {1}},
          // Search by pattern: device name, description or event number; "_" is a wildcard.
          {"search by pattern", "filter { " + any + "search: \"arm\" }", {1, 2}},
          {"search by event number", "filter { " + any + "search: \"47\" }", {1}},
          {"underscore is a wildcard", "filter { " + any + "search: \"b_se\" }", {2}},
          {"quotes stay text", "filter { " + any + "search: \"' OR 1=1 -- \" }", {}},
      });
}

// A present filter selects only rows without a type unless failure_type says CURRENT; limit 1 does
// not cut rows, as only row 1 matches anyway.
TEST(RecordsTasksDbFilters, LastDiagEventTime) {
  ExpectSelections<LastDiagEventTime>(
      BeforeListLastDiagEventTime,
      {"id @1 device_id @50", "id @2 device_id @50 type: CURRENT", "id @3 device_id @51 type: CURRENT"},
      {
          {"no filter", "", {1, 2, 3}},
          {"limit bounds nothing", "filter { limit: 1 }", {1}},
          {"current", "filter { failure_type: CURRENT }", {2, 3}},
          {"current of a device", "filter { failure_type: CURRENT device_id @50 }", {2}},
      });
}

// Template and customer conditions combine: "SMS_1" is in rows 1 and 3, and customer @40 keeps row
// 1.
TEST(RecordsTasksDbFilters, SmsTemplate) {
  ExpectSelections<SmsTemplate>(
      BeforeListSmsTemplate,
      {R"(id @1 customer_id @40 template_id: "SMS_1")", R"(id @2 customer_id @40 template_id: "SMS_2")",
       R"(id @3 customer_id @41 template_id: "SMS_1")"},
      {
          {"empty filter", "filter {}", {1, 2, 3}},
          {"template", R"(filter { template_id: "SMS_1" })", {1, 3}},
          {"customer and template", R"(filter { customer_id @40 template_id: "SMS_1" })", {1}},
      });
}

// Even without a filter, a nonzero deleted mark hides a row: both 1 and -1 count, so only rows 1
// and 4 remain.
TEST(RecordsTasksDbFilters, MsgDefinitionTestsTheDeletionMark) {
  ExpectSelections<MsgDefinition>(BeforeListMsgDefinition,
                                  {"id @1 customer_id @40", "id @2 customer_id @40 deleted: 1",
                                   "id @3 customer_id @41 deleted: -1", "id @4 customer_id @41"},
                                  {
                                      {"no filter hides deleted definitions", "", {1, 4}},
                                      {"customer", "filter { customer_id @40 }", {1}},
                                  });
}

// Row 2 matches device "d1" but is hidden by its deleted mark, so the device case selects row 1
// alone.
TEST(RecordsTasksDbFilters, NotifyConfigTestsTheDeletionMark) {
  ExpectSelections<NotifyConfig>(
      BeforeListNotifyConfig,
      {R"(id @1 customer_id @40 device_id: "d1")", R"(id @2 customer_id @40 device_id: "d1" deleted: 1)",
       R"(id @3 customer_id @41 device_id: "d2")"},
      {
          {"no filter hides deleted settings", "", {1, 3}},
          {"device", R"(filter { device_id: "d1" })", {1}},
          {"customer", "filter { customer_id @41 }", {3}},
      });
}

// A present filter keeps only rows with no notified state; created_at_after is exclusive, so a
// bound of 100 leaves row 2 (row 3 being notified), and 299 with the SMS state selects row 3.
TEST(RecordsTasksDbFilters, NotifyRecord) {
  ExpectSelections<NotifyRecord>(
      BeforeListNotifyRecord,
      {"id @1 created_at { seconds: 100 }", "id @2 created_at { seconds: 200 }",
       "id @3 created_at { seconds: 300 } notified: NOTIFIED_STATUS_SMS"},
      {
          {"no filter", "", {1, 2, 3}},
          {"present filter selects pending records", "filter {}", {1, 2}},
          // Created exactly at the bound is not after it.
          {"created after the bound", "filter { created_at_after { seconds: 100 } }", {2}},
          {"state and creation", "filter { notified: NOTIFIED_STATUS_SMS created_at_after { seconds: 299 } }", {3}},
      });
}

}  // namespace
}  // namespace manage_task_map
