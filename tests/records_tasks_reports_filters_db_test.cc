// The list filters of the task, report, diagnostic and reminder records
// against a real database server: each filter's conditions run as the WHERE
// clause of a SELECT over rows chosen to show what they select.
#include <string>

#include "gtest/gtest.h"
#include "kestrun_orm_records_tasks_reports.h"
#include "orm/list_filters/operate_daily_report.h"
#include "orm/list_filters/operate_diagnostic.h"
#include "orm/list_filters/operate_msg_remind.h"
#include "orm/list_filters/operate_sub_task.h"
#include "orm/list_filters/operate_task.h"
#include "orm/list_filters/operate_task_report.h"
#include "orm/list_filters/operate_task_schedule.h"
#include "orm/testing/filter_selections.h"
#include "orm/testing/ids.h"
#include "robot_libs/ormtype/uuid.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectSelections;
using ::kestrun::orm::testing::IdBytes;

// Identifier n as 36 characters of text.
std::string UText(int n) { return ::kestrun::ormtype::UUID::FromBytes(IdBytes(n))->String(); }

// Rows 1 and 3 carry the normal schedule type and row 2 keeps the type's default. An empty filter
// message selects only row 2, so a present filter compares the schedule type even when it is left
// unset. Naming the unknown type still compares it, and no row matches.
TEST(RecordsTasksReportsDbFilters, TaskSchedule) {
  // Each case gives a filter as text, where the empty text means no filter at all, and lists the @
  // numbers of the rows it must select. "filter {}" therefore differs from "" whenever the filter
  // has a field that is compared at its default.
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

// An empty sub-task filter adds no condition, so it selects all three rows, just like no filter.
TEST(RecordsTasksReportsDbFilters, SubTask) {
  // The identifier list works as a set and is combined by AND with the other fields. Order does
  // not matter and @9 names no row, so ids 3, 2 and 9 within zone 11 give rows 2 and 3. An empty
  // list selects nothing instead of dropping the condition, and the type beside a next version is
  // not compared.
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

// For tasks the unknown schedule type means any type, the reverse of the schedule filter, while an
// empty filter still keeps only rows with the default type, which here is row 1 alone.
TEST(RecordsTasksReportsDbFilters, Task) {
  // The name condition treats an underscore as any one character, so lobby_a also matches lobbyXa
  // but not hall. The enabled flag and the customer are each ANDed with the type, giving rows 1
  // and 3 for Able and row 3 for customer 40 with the normal type.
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

// No filter shows all three relations, but any present filter tests the deletion time. Without
// IsDeleted it keeps only rows with no DeletedAt, so task @10 selects row 1 alone although row 2
// also belongs to task 10, and IsDeleted true keeps only row 2.
TEST(RecordsTasksReportsDbFilters, SubTaskRelationTestsTheDeletionMark) {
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

// Start times are 100, 200 and 300 seconds. The bounds apply only as a pair and both ends are
// strict, so 100 to 300 keeps row 2, 99 to 300 seconds plus 1000 ns keeps all three, and equal
// bounds at 200 keep none. A lone start of 150 adds no condition.
TEST(RecordsTasksReportsDbFilters, TaskReportBoundsAreExclusive) {
  // An empty device list here adds no condition, unlike the sub-task identifier list. A single
  // device is ANDed with the list, so device 50 with the list of 50 and 51 leaves row 1, and the
  // customer and the schedule each match one row.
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

// Task report and sub-task combine by AND: report 10 has rows 1 and 2, and only row 1 of them has
// sub-task 20.
TEST(RecordsTasksReportsDbFilters, SubTaskReport) {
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

// The timestamp in a filter is not compared, so timestamp 6 still selects every trace, while the
// sub-task report condition keeps traces 5 and 7.
TEST(RecordsTasksReportsDbFilters, SubTaskTrace) {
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

// Bounds are strict and include nanoseconds. From 86400 to 172800 s plus 1000 ns, row 1 sits on
// the lower bound and row 3 on the upper one, so only row 2 remains. Widening each end by a second
// keeps rows 1 and 2 of customer 40.
TEST(RecordsTasksReportsDbFilters, DailyReportBoundsAreExclusive) {
  // A finish time given without a start adds no condition.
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

// Robot and daily report combine by AND, and daily report 1 covers rows 1 and 2.
TEST(RecordsTasksReportsDbFilters, RobotDailyReport) {
  ExpectSelections<RobotDailyReport>(BeforeListRobotDailyReport,
                                     {"id @1 robot_id @50 daily_report_id @1", "id @2 robot_id @51 daily_report_id @1",
                                      "id @3 robot_id @50 daily_report_id @2"},
                                     {
                                         {"daily report", "filter { daily_report_id @1 }", {1, 2}},
                                         {"robot and daily report", "filter { robot_id @50 daily_report_id @2 }", {3}},
                                         {"no filter", "", {1, 2, 3}},
                                     });
}

// Row 3 is the only current event. A filter that leaves failure_type unset keeps history events,
// so row 3 appears only where CURRENT is named. A search given as identifier text, whether plain,
// as a URN or in braces, matches the device identifier.
TEST(RecordsTasksReportsDbFilters, DiagEventInfo) {
  // Level and module 100 lift the restriction to level and module 0, so with this prefix the
  // history events 1 and 2 both pass. Cases that name a level or module replace one of the two.
  const std::string any = "failure_level: 100 failure_model: 100 ";
  // The occurrence pair is strict, so 100 to 300 keeps row 2. A lone start adds nothing, creation
  // since 2000 includes the row created at 2000, and an empty device list adds no condition. A
  // pattern search looks in the device name, description and event number, so arm matches rows 1
  // and 2, and 47 matches 4711 in row 1 while 947 belongs to the current row 3. Text holding a
  // quote matches no row.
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

TEST(RecordsTasksReportsDbFilters, LastDiagEventTime) {
  // A present filter compares failure_type even when it is unset, so the filter holding only a
  // limit keeps row 1, the one row not stored as CURRENT. Device 50 with CURRENT leaves row 2.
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

TEST(RecordsTasksReportsDbFilters, SmsTemplate) {
  // Customer and template id combine by AND, and template SMS_1 alone matches one row of each
  // customer.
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

TEST(RecordsTasksReportsDbFilters, MsgDefinitionTestsTheDeletionMark) {
  // Rows whose deleted mark is nonzero, here 1 and -1, are hidden even without a filter, so only
  // rows 1 and 4 show. Customer 40 keeps row 1 because row 2 is marked deleted.
  ExpectSelections<MsgDefinition>(BeforeListMsgDefinition,
                                  {"id @1 customer_id @40", "id @2 customer_id @40 deleted: 1",
                                   "id @3 customer_id @41 deleted: -1", "id @4 customer_id @41"},
                                  {
                                      {"no filter hides deleted definitions", "", {1, 4}},
                                      {"customer", "filter { customer_id @40 }", {1}},
                                  });
}

TEST(RecordsTasksReportsDbFilters, NotifyConfigTestsTheDeletionMark) {
  // A deleted mark of 1 hides row 2 even without a filter, so device d1 matches only row 1.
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

TEST(RecordsTasksReportsDbFilters, NotifyRecord) {
  // An empty filter keeps records with no notified state, rows 1 and 2. The creation bound is
  // strict, so after 100 keeps only row 2. Row 3 needs its own state named, and then passes after
  // 299.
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
