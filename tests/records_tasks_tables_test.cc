// The column metadata of the task, report, work order, dirt-detection,
// alert, diagnostic and reminder records against the committed manifests of
// their tables (tests/data/orm_tables).
#include <fstream>
#include <sstream>
#include <string>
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
#include "gtest/gtest.h"
#include "orm/record.h"

namespace manage_task_map {
namespace {

// Renders one record's table block from its table name and column list, labelled with the record
// name passed as text.
template <typename R>
std::string Describe(const char* record) {
  return ::kestrun::orm::DescribeTable(R::TableName(), record, R::Columns());
}

// The blocks of one manifest file, separated by an empty line.
std::string Blocks(const std::vector<std::string>& blocks) {
  std::string out;
  // A newline goes between blocks and none before the first, so a single block is returned as is.
  for (const std::string& b : blocks) out += (out.empty() ? "" : "\n") + b;
  return out;
}

std::string ReadManifest(const std::string& stem) {
  // The manifest path joins the tables directory macro, the stem and the .tables suffix.
  std::ifstream in(std::string(KESTRUN_ORM_TABLES_DIR) + "/" + stem + ".tables");
  // A missing file fails the check but reading continues, so the comparison below sees empty text
  // and fails too.
  EXPECT_TRUE(in) << stem;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each manifest holds the blocks of its records in the order listed here. Adding, dropping or
// reordering a record, or changing any column, changes the expected text.
TEST(RecordsTasksTables, MatchTheManifests) {
  const struct {
    const char* stem;
    std::string described;
  } files[] = {
      {"operate_task_schedule", Blocks({Describe<TaskScheduleORM>("TaskScheduleORM")})},
      {"operate_sub_task", Blocks({Describe<SubTaskORM>("SubTaskORM")})},
      {"operate_task", Blocks({Describe<TaskORM>("TaskORM"), Describe<SubTaskRelationORM>("SubTaskRelationORM")})},
      {"operate_task_report",
       Blocks({Describe<TaskReportORM>("TaskReportORM"), Describe<SubTaskReportORM>("SubTaskReportORM"),
               Describe<SubTaskTraceORM>("SubTaskTraceORM")})},
      {"operate_daily_report",
       Blocks({Describe<DailyReportORM>("DailyReportORM"), Describe<RobotDailyReportORM>("RobotDailyReportORM")})},
      {"operate_work_order", Blocks({Describe<WorkOrderORM>("WorkOrderORM")})},
      {"operate_water_data", Blocks({Describe<DirtyDetectDataORM>("DirtyDetectDataORM")})},
      {"operate_alert", Blocks({Describe<AlertORM>("AlertORM"), Describe<DeviceAlertTimeORM>("DeviceAlertTimeORM")})},
      {"operate_diagnostic", Blocks({Describe<DiagEventInfoORM>("DiagEventInfoORM"),
                                     Describe<LastDiagEventTimeORM>("LastDiagEventTimeORM")})},
      {"operate_msg_remind",
       Blocks({Describe<SmsTemplateORM>("SmsTemplateORM"), Describe<MsgDefinitionORM>("MsgDefinitionORM"),
               Describe<NotifyConfigORM>("NotifyConfigORM"), Describe<NotifyRecordORM>("NotifyRecordORM")})},
  };
  for (const auto& f : files) {
    // The stem labels any failure inside this iteration.
    SCOPED_TRACE(f.stem);
    // The whole file is compared at once, so a difference in any block fails this one check.
    EXPECT_EQ(f.described, ReadManifest(f.stem));
  }
}

}  // namespace
}  // namespace manage_task_map
