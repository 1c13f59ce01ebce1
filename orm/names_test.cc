/*
 * Table tests of the three naming rules, each case an input and the name it should give, traced so
 * that a failure names its input. Column cases pin down initialism order and the underscore rule
 * at its edges. Table cases cover every record entity and further plural forms.
 */
#include "orm/names.h"

#include "gtest/gtest.h"

namespace kestrun::orm {
namespace {

// One input and its expected output; both are literals, so the case arrays can be constexpr.
struct NameCase {
  const char* in;
  const char* want;
};

// Underscores are dropped even when doubled or leading, and capitals inside a word are never
// lowered ("zoneID" stays "ZoneID").
TEST(OrmRecordFieldName, UpperCasesWordStartsAndDropsUnderscores) {
  // After "map_2" the d stays lower case, because only the character right after the underscore is
  // upper-cased.
  constexpr NameCase kCases[] = {
      {"source_hostname", "SourceHostname"},
      {"map_pbstream_md5", "MapPbstreamMd5"},
      {"rectangle", "Rectangle"},
      {"PBStreamAddr", "PBStreamAddr"},
      {"HAICLevel", "HAICLevel"},
      {"id", "Id"},
      {"customer_id", "CustomerId"},
      {"map_2d", "Map2d"},          // a digit after an underscore stays
      {"_hidden", "Hidden"},
      {"a__b", "AB"},
      {"zoneID", "ZoneID"},
      {"s3_key", "S3Key"},
  };
  for (const NameCase& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(RecordFieldName(c.in), c.want);
  }
}

// Traced example: "XMLHTTPRequest" is rewritten to "XmlHttpRequest" and then split before each
// remaining capital, giving "xml_http_request". Likewise "RobotIP" becomes "RobotIp" and then
// "robot_ip".
TEST(OrmColumnName, FollowsInitialismAndUnderscoreRules) {
  constexpr NameCase kCases[] = {
      // The examples the record convention gives.
      {"PBStreamAddr", "pb_stream_addr"},
      {"HAICLevel", "haic_level"},
      {"DisinfectantMgL", "disinfectant_mg_l"},
      {"S3Key", "s3_key"},
      {"ZoneID", "zone_id"},
      {"MapPbstreamMd5", "map_pbstream_md5"},
      {"CustomerId", "customer_id"},
      // Reserved words of SQL are plain column names.
      {"Order", "order"},
      {"Desc", "desc"},
      // Initialisms: the first listed one that matches at a position wins.
      {"HTTPSUrl", "http_s_url"},  // HTTP is listed before HTTPS
      {"UUIDValue", "uuid_value"},
      {"UIDValue", "uid_value"},
      {"UIState", "ui_state"},
      {"APIKey", "api_key"},
      {"IPAddr", "ip_addr"},
      {"RobotIP", "robot_ip"},
      {"ServerURL", "server_url"},
      {"UTF8Name", "utf8_name"},
      {"IDs", "ids"},
      {"JSONData", "json_data"},
      {"XMLHTTPRequest", "xml_http_request"},
      // The underscore rule.
      {"A", "a"},
      {"AB", "ab"},
      {"Ab", "ab"},
      {"aB", "a_b"},
      {"ABc", "a_bc"},
      {"ABC", "abc"},
      {"AB3", "ab3"},
      {"Task2Id", "task2_id"},
      {"A_B", "a__b"},  // a last capital is split off unless a capital precedes it
      {"Foo_Bar", "foo_bar"},
      {"already_snake", "already_snake"},
      {"X3D", "x3_d"},
      {"PointX", "point_x"},
      {"ABCDef", "abc_def"},
  };
  for (const NameCase& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ColumnName(c.in), c.want);
  }
}

// "RobotIDs" is already plural after the initialism rewrite, while "ZoneID" gains an s. "Key"
// keeps its y because a vowel precedes it.
TEST(OrmTableName, SnakeCaseAndPlural) {
  // Statuses, classes and analyses show that the singular endings ss, us and is are not taken as
  // plural.
  constexpr NameCase kCases[] = {
      // Every entity of the record schemas.
      {"ZoneInfo", "zone_infos"},
      {"ZoneData", "zone_data"},
      {"CompartmentDataController", "compartment_data_controllers"},
      {"ZoneVerification", "zone_verifications"},
      {"MapData", "map_data"},
      {"MapZoneRelation", "map_zone_relations"},
      {"PointOfInterest", "point_of_interests"},
      {"Seg", "segs"},
      {"SegPoiRelation", "seg_poi_relations"},
      {"CompartmentData", "compartment_data"},
      {"TrackData", "track_data"},
      {"EditLayouts", "edit_layouts"},
      {"RobotLocation", "robot_locations"},
      {"OperateConfigFile", "operate_config_files"},
      {"ConfigGroup", "config_groups"},
      {"GroupConfigRelation", "group_config_relations"},
      {"RobotGroupRelation", "robot_group_relations"},
      {"UpDownSyncTaskInfo", "up_down_sync_task_infos"},
      {"BoardInfo", "board_infos"},
      {"DeviceBoardAssociation", "device_board_associations"},
      {"RobotCalibrationInfo", "robot_calibration_infos"},
      {"OperateCalibrationFile", "operate_calibration_files"},
      {"ControlToken", "control_tokens"},
      {"ConsumableType", "consumable_types"},
      {"DeviceConsumable", "device_consumables"},
      {"IotDevice", "iot_devices"},
      {"IotVendor", "iot_vendors"},
      {"LiveToken", "live_tokens"},
      {"SessionInfo", "session_infos"},
      {"SubTask", "sub_tasks"},
      {"Task", "tasks"},
      {"SubTaskRelation", "sub_task_relations"},
      {"TaskSchedule", "task_schedules"},
      {"DailyReport", "daily_reports"},
      {"RobotDailyReport", "robot_daily_reports"},
      {"TaskReport", "task_reports"},
      {"SubTaskReport", "sub_task_reports"},
      {"SubTaskTrace", "sub_task_traces"},
      {"DirtyDetectData", "dirty_detect_data"},
      {"WorkOrder", "work_orders"},
      {"Alert", "alerts"},
      {"DeviceAlertTime", "device_alert_times"},
      {"DiagEventInfo", "diag_event_infos"},
      {"LastDiagEventTime", "last_diag_event_times"},
      {"MsgDefinition", "msg_definitions"},
      {"NotifyConfig", "notify_configs"},
      {"NotifyRecord", "notify_records"},
      {"SmsTemplate", "sms_templates"},
      // Further forms.
      {"Data", "data"},
      {"Metadata", "metadatas"},  // "data" only as a word of its own
      {"Category", "categories"},
      {"Key", "keys"},
      {"Status", "statuses"},
      {"Class", "classes"},
      {"Box", "boxes"},
      {"Batch", "batches"},
      {"Analysis", "analyses"},
      {"RobotIDs", "robot_ids"},
      {"ZoneID", "zone_ids"},
  };
  for (const NameCase& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TableName(c.in), c.want);
  }
}

}  // namespace
}  // namespace kestrun::orm
