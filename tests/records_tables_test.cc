// The generated records against the committed descriptions of their tables
// (tests/data/orm_tables): table names, column names in order, SQL types,
// keys, defaults and indexes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cloud/operate_alert.orm.h"
#include "cloud/operate_arm_control.orm.h"
#include "cloud/operate_board_info.orm.h"
#include "cloud/operate_calibration_data.orm.h"
#include "cloud/operate_compartment.orm.h"
#include "cloud/operate_config_file.orm.h"
#include "cloud/operate_consumable.orm.h"
#include "cloud/operate_daily_report.orm.h"
#include "cloud/operate_diagnostic.orm.h"
#include "cloud/operate_edit_layout.orm.h"
#include "cloud/operate_iot_device.orm.h"
#include "cloud/operate_iot_vendor.orm.h"
#include "cloud/operate_live_token.orm.h"
#include "cloud/operate_map.orm.h"
#include "cloud/operate_msg_remind.orm.h"
#include "cloud/operate_poi.orm.h"
#include "cloud/operate_robot_location.orm.h"
#include "cloud/operate_seg.orm.h"
#include "cloud/operate_session.orm.h"
#include "cloud/operate_sub_task.orm.h"
#include "cloud/operate_task.orm.h"
#include "cloud/operate_task_report.orm.h"
#include "cloud/operate_task_schedule.orm.h"
#include "cloud/operate_updown_sync_task.orm.h"
#include "cloud/operate_water_data.orm.h"
#include "cloud/operate_work_order.orm.h"
#include "cloud/operate_zone.orm.h"
#include "orm/record.h"
#include "robot_libs/base/file.h"

namespace {

template <typename R>
std::string Block(std::string_view record) {
  return kestrun::orm::DescribeTable(R::TableName(), record, R::Columns());
}

// The record's type and its name in the description.
#define RECORD(ns, name) Block<ns::name>(#name)

struct TablesCase {
  const char* stem;  // tests/data/orm_tables/<stem>.tables
  std::vector<std::string> blocks;
};

// Compares each case's blocks, separated by an empty line, with its
// committed description; returns the number of records compared.
size_t ExpectTables(const std::vector<TablesCase>& cases) {
  size_t records = 0;
  for (const TablesCase& c : cases) {
    SCOPED_TRACE(c.stem);
    const absl::StatusOr<std::string> want =
        kestrun::base::ReadWholeFile(std::string(KESTRUN_ORM_TABLES_DIR) + "/" + c.stem + ".tables");
    EXPECT_TRUE(want.ok()) << want.status();
    if (!want.ok()) continue;
    EXPECT_FALSE(want->empty());
    std::string got;
    for (const std::string& block : c.blocks) got += (got.empty() ? "" : "\n") + block;
    EXPECT_EQ(got, *want);
    records += c.blocks.size();
  }
  return records;
}

TEST(RecordsSitesTables, MatchTheCommittedDescriptions) {
  namespace m = manage_task_map;
  namespace u = updown_trans_task;
  const std::vector<TablesCase> cases = {
      {"operate_zone",
       {RECORD(m, ZoneInfoORM), RECORD(m, ZoneDataORM), RECORD(m, ZoneVerificationORM),
        RECORD(m, CompartmentDataControllerORM)}},
      {"operate_map", {RECORD(m, MapDataORM), RECORD(m, MapZoneRelationORM)}},
      {"operate_poi", {RECORD(m, PointOfInterestORM)}},
      {"operate_seg", {RECORD(m, SegORM), RECORD(m, SegPoiRelationORM)}},
      {"operate_edit_layout", {RECORD(m, EditLayoutsORM)}},
      {"operate_compartment", {RECORD(m, CompartmentDataORM), RECORD(m, TrackDataORM)}},
      {"operate_robot_location", {RECORD(m, RobotLocationORM)}},
      {"operate_updown_sync_task", {RECORD(u, UpDownSyncTaskInfoORM)}},
      {"operate_config_file",
       {RECORD(m, OperateConfigFileORM), RECORD(m, ConfigGroupORM), RECORD(m, GroupConfigRelationORM),
        RECORD(m, RobotGroupRelationORM)}},
      {"operate_board_info", {RECORD(m, BoardInfoORM), RECORD(m, DeviceBoardAssociationORM)}},
      {"operate_calibration_data", {RECORD(m, RobotCalibrationInfoORM), RECORD(m, OperateCalibrationFileORM)}},
      {"operate_iot_device", {RECORD(m, IotDeviceORM)}},
      {"operate_iot_vendor", {RECORD(m, IotVendorORM)}},
      {"operate_live_token", {RECORD(m, LiveTokenORM)}},
      {"operate_session", {RECORD(m, SessionInfoORM)}},
      {"operate_arm_control", {RECORD(m, ControlTokenORM)}},
      {"operate_consumable", {RECORD(m, ConsumableTypeORM), RECORD(m, DeviceConsumableORM)}},
  };
  EXPECT_EQ(ExpectTables(cases), 29u);
}

TEST(RecordsTasksTables, MatchTheManifests) {
  namespace m = manage_task_map;
  ExpectTables({
      {"operate_task_schedule", {RECORD(m, TaskScheduleORM)}},
      {"operate_sub_task", {RECORD(m, SubTaskORM)}},
      {"operate_task", {RECORD(m, TaskORM), RECORD(m, SubTaskRelationORM)}},
      {"operate_task_report", {RECORD(m, TaskReportORM), RECORD(m, SubTaskReportORM), RECORD(m, SubTaskTraceORM)}},
      {"operate_daily_report", {RECORD(m, DailyReportORM), RECORD(m, RobotDailyReportORM)}},
      {"operate_work_order", {RECORD(m, WorkOrderORM)}},
      {"operate_water_data", {RECORD(m, DirtyDetectDataORM)}},
      {"operate_alert", {RECORD(m, AlertORM), RECORD(m, DeviceAlertTimeORM)}},
      {"operate_diagnostic", {RECORD(m, DiagEventInfoORM), RECORD(m, LastDiagEventTimeORM)}},
      {"operate_msg_remind",
       {RECORD(m, SmsTemplateORM), RECORD(m, MsgDefinitionORM), RECORD(m, NotifyConfigORM), RECORD(m, NotifyRecordORM)}},
  });
}

}  // namespace
