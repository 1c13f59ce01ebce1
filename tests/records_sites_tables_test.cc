// The generated records of the site, map, layout, transfer, board and device
// schemas against the committed description of their tables: table names,
// column names in order, SQL types, keys, defaults and indexes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/operate_arm_control.orm.h"
#include "cloud/operate_board_info.orm.h"
#include "cloud/operate_calibration_data.orm.h"
#include "cloud/operate_compartment.orm.h"
#include "cloud/operate_config_file.orm.h"
#include "cloud/operate_consumable.orm.h"
#include "cloud/operate_edit_layout.orm.h"
#include "cloud/operate_iot_device.orm.h"
#include "cloud/operate_iot_vendor.orm.h"
#include "cloud/operate_live_token.orm.h"
#include "cloud/operate_map.orm.h"
#include "cloud/operate_poi.orm.h"
#include "cloud/operate_robot_location.orm.h"
#include "cloud/operate_seg.orm.h"
#include "cloud/operate_session.orm.h"
#include "cloud/operate_updown_sync_task.orm.h"
#include "cloud/operate_zone.orm.h"
#include "orm/record.h"

namespace {

// Builds one record's expected block by handing the record's table name, the name it carries in
// the description and its column list to DescribeTable; RECORD supplies the bare type name, so the
// namespace never appears in a block.
template <typename R>
std::string Block(std::string_view record) {
  return kestrun::orm::DescribeTable(R::TableName(), record, R::Columns());
}

// The record's type and its name in the description.
#define RECORD(ns, name) Block<ns::name>(#name)

// One committed description file and the blocks its records produce, in the order the file must
// hold them.
struct TablesCase {
  const char* stem;  // tests/data/orm_tables/<stem>.tables
  // Joined with a single "\n" between neighbours, these must equal the whole file.
  std::vector<std::string> blocks;
};

// Reads in binary so line endings reach the comparison unchanged; a file that cannot be opened
// yields an empty string, which the check below stops on.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each file must be exactly its records' blocks, nothing before, between or after them.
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
  // Counts every block compared, so dropping or adding a record without updating the 29 below
  // fails.
  size_t records = 0;
  for (const TablesCase& c : cases) {
    SCOPED_TRACE(c.stem);
    const std::string want = ReadFile(std::string(KESTRUN_ORM_TABLES_DIR) + "/" + c.stem + ".tables");
    // ASSERT ends the whole test here, so a missing or empty file also skips the cases after it.
    ASSERT_FALSE(want.empty());
    std::string got;
    // The separator goes only before a block that follows another: blocks A and B become A, "\n",
    // B.
    for (const std::string& block : c.blocks) got += (got.empty() ? "" : "\n") + block;
    EXPECT_EQ(got, want);
    records += c.blocks.size();
  }
  // 29 is the sum over the cases: four each for zone and config file, two each for map, seg,
  // compartment, board, calibration and consumable, and one for each of the nine others.
  EXPECT_EQ(records, 29u);
}

}  // namespace
