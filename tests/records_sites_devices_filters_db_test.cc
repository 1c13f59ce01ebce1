// The list filters of the site, map, layout, transfer, configuration, board
// and device records against a real database server: for each List request,
// the rows that its filter's conditions select from seeded rows.
#include <gtest/gtest.h>

#include "kestrun_orm_records_sites_devices.h"
#include "orm/list_filters/operate_board_info.h"
#include "orm/list_filters/operate_compartment.h"
#include "orm/list_filters/operate_config_file.h"
#include "orm/list_filters/operate_edit_layout.h"
#include "orm/list_filters/operate_iot_device.h"
#include "orm/list_filters/operate_iot_vendor.h"
#include "orm/list_filters/operate_map.h"
#include "orm/list_filters/operate_poi.h"
#include "orm/list_filters/operate_seg.h"
#include "orm/list_filters/operate_updown_sync_task.h"
#include "orm/list_filters/operate_zone.h"
#include "orm/testing/filter_selections.h"

namespace {

using ::kestrun::orm::testing::ExpectSelections;
namespace m = manage_task_map;

// Deleted rows 1 and 4 appear only with no filter or with IsDeleted. A present filter hides them,
// and the ids case keeps just live rows 2 and 3 out of @1 to @3. An empty ids list narrows
// nothing.
TEST(RecordsSitesDevicesDbFilters, ZoneInfo) {
  ExpectSelections<m::ZoneInfo>(
      m::BeforeListZoneInfo,
      {"Id @1 DeletedAt { seconds: 1700000000 }", "Id @2", "Id @3", "Id @4 DeletedAt { seconds: 1 }"},
      {
          {"no filter", "", {1, 2, 3, 4}},
          {"present filter hides deleted zones", "filter {}", {2, 3}},
          {"deleted zones", "filter { IsDeleted: true }", {1, 4}},
          {"two ids among the live", "filter { ids { uuids @1 uuids @2 uuids @3 } }", {2, 3}},
          {"empty ids", "filter { ids {} }", {2, 3}},
      });
}

// Row 3 has no customer and matches CustomerId @0. Ids within customer 7 keep only row 2, since @3
// and @4 fail the customer. An empty ids list returns all four rows.
TEST(RecordsSitesDevicesDbFilters, ZoneData) {
  ExpectSelections<m::ZoneData>(
      m::BeforeListZoneData,
      {"Id @1 CustomerId @7 NextVersion @8", "Id @2 CustomerId @7 ZoneNativeId @20", "Id @3",
       "Id @4 CustomerId @9 NextVersion @8"},
      {
          {"customer", "filter { CustomerId @7 }", {1, 2}},
          {"identifier stored as zero", "filter { CustomerId @0 }", {3}},
          {"customer and next version", "filter { CustomerId @7 NextVersion @8 }", {1}},
          {"native zone", "filter { ZoneNativeId @20 }", {2}},
          {"ids within a customer", "filter { CustomerId @7 ids { uuids @2 uuids @3 uuids @4 } }", {2}},
          {"empty ids select all", "filter { ids {} }", {1, 2, 3, 4}},
      });
}

// Rows 2 and 3 have no next version and match NextVersion @0. Customer 7 together with version 8
// narrows to row 1.
TEST(RecordsSitesDevicesDbFilters, Map) {
  ExpectSelections<m::MapData>(m::BeforeListMap,
                               {"Id @1 CustomerId @7 NextVersion @8", "Id @2 CustomerId @7", "Id @3 CustomerId @9"},
                               {
                                   {"customer", "filter { CustomerId @7 }", {1, 2}},
                                   {"next version stored as zero", "filter { NextVersion @0 }", {2, 3}},
                                   {"customer and next version", "filter { CustomerId @7 NextVersion @8 }", {1}},
                               });
}

// The deleted row 3 is excluded from live, map and map-and-zone results. It is the only row under
// IsDeleted with zone 20, even though rows 1 and 4 share that zone.
TEST(RecordsSitesDevicesDbFilters, MapZoneRelation) {
  ExpectSelections<m::MapZoneRelation>(
      m::BeforeListMapZoneRelation,
      {"Id @1 map_id @10 zone_id @20", "Id @2 map_id @10 zone_id @21",
       "Id @3 map_id @10 zone_id @20 DeletedAt { seconds: 1700000000 }", "Id @4 map_id @11 zone_id @20"},
      {
          {"live relations", "filter {}", {1, 2, 4}},
          {"map", "filter { MapId @10 }", {1, 2}},
          {"map and zone", "filter { MapId @10 ZoneId @20 }", {1}},
          {"deleted of a zone", "filter { ZoneId @20 IsDeleted: true }", {3}},
      });
}

// Unknown ids add nothing: asking for @1, @3 and @9 returns rows 1 and 3.
TEST(RecordsSitesDevicesDbFilters, Poi) {
  ExpectSelections<m::PointOfInterest>(
      m::BeforeListPoi, {"id @1", "id @2", "id @3"},
      {
          {"no filter", "", {1, 2, 3}},
          {"two ids and an unknown one", "filter { ids { uuids @1 uuids @3 uuids @9 } }", {1, 3}},
      });
}

// An ids entry that is itself an empty identifier selects no row.
TEST(RecordsSitesDevicesDbFilters, Seg) {
  ExpectSelections<m::Seg>(m::BeforeListSeg, {"Id @1", "Id @2", "Id @3"},
                           {
                               {"two ids", "filter { ids { uuids @2 uuids @3 } }", {2, 3}},
                               {"an empty identifier matches nothing", "filter { ids { uuids {} } }", {}},
                           });
}

// Deleted row 4 has segment 10 and point 20 yet is missing from both cases. Only IsDeleted selects
// it.
TEST(RecordsSitesDevicesDbFilters, SegPoiRelation) {
  ExpectSelections<m::SegPoiRelation>(
      m::BeforeListSegPoiRelation,
      {"Id @1 SegId @10 PoiId @20", "Id @2 SegId @10 PoiId @21", "Id @3 SegId @11 PoiId @20",
       "Id @4 SegId @10 PoiId @20 DeletedAt { seconds: 1700000000 }"},
      {
          {"segment", "filter { SegId @10 }", {1, 2}},
          {"point and segment", "filter { SegId @10 PoiId @20 }", {1}},
          {"deleted", "filter { IsDeleted: true }", {4}},
      });
}

// Rows 1 and 2 are chosen by ids, whatever their order values. Row 3 is left out.
TEST(RecordsSitesDevicesDbFilters, EditLayout) {
  ExpectSelections<m::EditLayouts>(m::BeforeListEditLayout, {"id @1 order: 2", "id @2 order: 1", "id @3"},
                                   {
                                       {"two ids", "filter { ids { uuids @1 uuids @2 } }", {1, 2}},
                                   });
}

// No filter lists all four rows. A present filter drops rows 2 and 4, which have EnsureDelete, and
// keeps row 3, which has only SoftDelete.
TEST(RecordsSitesDevicesDbFilters, CompartmentData) {
  ExpectSelections<m::CompartmentData>(
      m::BeforeListCompartmentData,
      {"Id @1", "Id @2 EnsureDelete: true", "Id @3 SoftDelete: true", "Id @4 SoftDelete: true EnsureDelete: true"},
      {
          {"no filter lists confirmed deletions", "", {1, 2, 3, 4}},
          {"confirmed deletions never show", "filter { ids { uuids @1 uuids @2 uuids @3 uuids @4 } }", {1, 3}},
      });
}

// The condition chooses which field is matched: resource ids 30 and 31 give 1, 2 and 3. Chassis
// map 40 gives 1. Controller @0 gives the rows without a controller, 1, 3 and 4. Condition 9
// ignores the ids and returns all rows.
TEST(RecordsSitesDevicesDbFilters, UpDownSyncTask) {
  ExpectSelections<updown_trans_task::UpDownSyncTaskInfo>(
      updown_trans_task::BeforeListUpDownSyncTask,
      {"Id @1 resource_id @30 related_chassis_map_id @40", "Id @2 resource_id @31 related_controller_id @50",
       "Id @3 resource_id @30", "Id @4"},
      {
          {"ids", "filter { ids { uuids @1 uuids @4 } }", {1, 4}},
          {"resource ids",
           "filter { condition: LIST_UP_DOWN_SYNC_BY_RESOURCE_IDS resource_ids { uuids @30 uuids @31 } }",
           {1, 2, 3}},
          {"chassis map, bound",
           "filter { condition: LIST_UP_DOWN_SYNC_BY_RELATED_CHASSIS_ID related_chassis_map_id @40 }",
           {1}},
          {"controller stored as zero",
           "filter { condition: LIST_UP_DOWN_SYNC_BY_RELATED_CONTROLLER_ID related_controller_id @0 }",
           {1, 3, 4}},
          {"unknown condition", "filter { condition: 9 ids { uuids @1 } }", {1, 2, 3, 4}},
      });
}

// The search matches row 1's file name and row 2's description within customer 7. "n_ght" adds row
// 5. "n%t.y", across customers, gives 1, 4 and 5. Empty ids give nothing, even beside a customer.
TEST(RecordsSitesDevicesDbFilters, Config) {
  ExpectSelections<m::OperateConfigFile>(
      m::BeforeListConfig,
      {R"(Id @1 CustomerId @7 FileName: "night.yaml")", R"(Id @2 CustomerId @7 Description: "for the night shift")",
       R"(Id @3 CustomerId @7 RealConfigName: "day")", R"(Id @4 CustomerId @9 FileName: "night.yaml")",
       R"(Id @5 CustomerId @7 FileName: "n1ght.yaml" NextVersion @8)"},
      {
          {"empty ids match nothing", "filter { ids {} CustomerId @7 }", {}},
          {"the search does not leak another customer's rows",
           R"(filter { CustomerId @7 FuzzySearch: "night" })",
           {1, 2}},
          {"underscore is a wildcard", R"(filter { CustomerId @7 FuzzySearch: "n_ght" })", {1, 2, 5}},
          {"percent is a wildcard", R"(filter { FuzzySearch: "n%t.y" })", {1, 4, 5}},
          {"next version", "filter { NextVersion @8 }", {5}},
          {"ids", "filter { ids { uuids @3 uuids @4 } }", {3, 4}},
      });
}

// "floor _" matches both groups of customer 7. "r a" without a customer matches the two "floor a"
// groups, rows 1 and 3. Empty ids select no group.
TEST(RecordsSitesDevicesDbFilters, ConfigGroup) {
  ExpectSelections<m::ConfigGroup>(
      m::BeforeListConfigGroup,
      {R"(Id @1 CustomerId @7 GroupName: "floor a")", R"(Id @2 CustomerId @7 GroupName: "floor b")",
       R"(Id @3 CustomerId @9 GroupName: "floor a")"},
      {
          {"empty ids match nothing", "filter { ids {} }", {}},
          {"search within a customer", R"(filter { CustomerId @7 FuzzySearch: "floor _" })", {1, 2}},
          {"search over every customer", R"(filter { FuzzySearch: "r a" })", {1, 3}},
      });
}

// The deleted row 3 is hidden. Group 20 gives 1 and 2, and config 10 narrows that to 1. Empty ids
// beside the group give no row.
TEST(RecordsSitesDevicesDbFilters, GroupConfigRelation) {
  ExpectSelections<m::GroupConfigRelation>(m::BeforeListGroupConfigRelation,
                                           {"Id @1 config_id @10 group_id @20", "Id @2 config_id @11 group_id @20",
                                            "Id @3 config_id @10 group_id @20 DeletedAt { seconds: 1700000000 }"},
                                           {
                                               {"live relations", "filter {}", {1, 2}},
                                               {"group", "filter { GroupId @20 }", {1, 2}},
                                               {"config and group", "filter { ConfigId @10 GroupId @20 }", {1}},
                                               {"empty ids", "filter { ids {} GroupId @20 }", {}},
                                           });
}

// The ids are ignored: asking for @2 still returns both live rows of robot 10. Deleted row 3 stays
// hidden.
TEST(RecordsSitesDevicesDbFilters, RobotGroupRelation) {
  ExpectSelections<m::RobotGroupRelation>(m::BeforeListRobotGroupRelation,
                                          {"Id @1 robot_id @10 group_id @20", "Id @2 robot_id @10 group_id @21",
                                           "Id @3 robot_id @10 group_id @20 DeletedAt { seconds: 1700000000 }"},
                                          {
                                              {"robot", "filter { RobotId @10 }", {1, 2}},
                                              {"robot and group", "filter { RobotId @10 GroupId @20 }", {1}},
                                              {"ids are not read", "filter { ids { uuids @2 } }", {1, 2}},
                                          });
}

// No filter includes deleted row 2. A present filter drops it, even when its id is asked for, and
// empty ids return nothing.
TEST(RecordsSitesDevicesDbFilters, BoardInfo) {
  ExpectSelections<m::BoardInfo>(m::BeforeListBoardInfo, {"Id @1", "Id @2 DeletedAt { seconds: 1700000000 }", "Id @3"},
                                 {
                                     {"no filter lists deleted boards", "", {1, 2, 3}},
                                     {"present filter hides them", "filter {}", {1, 3}},
                                     {"ids", "filter { ids { uuids @1 uuids @2 } }", {1}},
                                     {"empty ids", "filter { ids {} }", {}},
                                 });
}

// Device 10 gives rows 1 and 2, and board 20 narrows to 1. Empty ids override the device match and
// return nothing.
TEST(RecordsSitesDevicesDbFilters, DeviceBoardAssociation) {
  ExpectSelections<m::DeviceBoardAssociation>(
      m::BeforeListDeviceBoardAssociation,
      {"Id @1 DeviceId @10 BoardId @20", "Id @2 DeviceId @10 BoardId @21", "Id @3 DeviceId @11 BoardId @20"},
      {
          {"device", "filter { deviceId @10 }", {1, 2}},
          {"device and board", "filter { deviceId @10 boardId @20 }", {1}},
          {"empty ids beside a device", "filter { ids {} deviceId @10 }", {}},
      });
}

// The unknown type restricts nothing and keeps the untyped row 4. Type Bs gives 2 and 3, customer
// 7 narrows to 2, and ids with NextVersion 8 leave 3.
TEST(RecordsSitesDevicesDbFilters, IotDevice) {
  ExpectSelections<m::IotDevice>(
      m::BeforeListIotDevice,
      {"id @1 type: IotDeviceTypeLift CustomerId @7", "id @2 type: IotDeviceTypeBs CustomerId @7",
       "id @3 type: IotDeviceTypeBs CustomerId @9 NextVersion @8", "id @4"},
      {
          {"unknown type selects every type", "filter { type: IotDeviceType_UNKNOWN }", {1, 2, 3, 4}},
          {"type", "filter { type: IotDeviceTypeBs }", {2, 3}},
          {"type within a customer", "filter { type: IotDeviceTypeBs CustomerId @7 }", {2}},
          {"ids and next version", "filter { ids { uuids @2 uuids @3 } NextVersion @8 }", {3}},
      });
}

// Type Access selects only row 2. Ids @1 and @3 return those rows regardless of type.
TEST(RecordsSitesDevicesDbFilters, IotVendor) {
  ExpectSelections<m::IotVendor>(m::BeforeListIotVendor,
                                 {"id @1 type: IotDeviceTypeLift", "id @2 type: IotDeviceTypeAccess", "id @3"},
                                 {
                                     {"type", "filter { type: IotDeviceTypeAccess }", {2}},
                                     {"ids", "filter { ids { uuids @1 uuids @3 } }", {1, 3}},
                                 });
}

}  // namespace
