/*
 * Table tests of the zone info and zone data list filters, covering the deletion mark, empty
 * identifier lists and how identifier bytes are written into the SQL text.
 */
#include "orm/list_filters/operate_zone.h"

#include <gtest/gtest.h>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::IdLit;
using ::kestrun::orm::testing::Ids;
using ::kestrun::orm::testing::kNoBytes;

// Zone info adds its deletion condition even for an empty filter. An identifier list follows it,
// with an empty element kept in place.
TEST(ZoneFilters, ZoneInfo) {
  ExpectFilterCases<ListZoneInfoReq>(
      BeforeListZoneInfo, {
                              {"no filter", "", {}},
                              {"empty filter keeps deleted rows out", "filter {}", {{"deleted_at IS NULL", {}}}},
                              {"deleted only", "filter { IsDeleted: true }", {{"NOT (deleted_at IS NULL)", {}}}},
                              {"empty ids add nothing", "filter { ids {} }", {{"deleted_at IS NULL", {}}}},
                              {"ids after the deletion mark",
                               "filter { IsDeleted: true ids { uuids @1 uuids {} } }",
                               {{"NOT (deleted_at IS NULL)", {}}, {"id IN ?", {Ids({1, kNoBytes})}}}},
                          });
}

// Condition order is fixed by the code, not the text. Identifiers render from their bytes in
// upper-case hex with no length check, so the two bytes given give 0xAB05 and no bytes give 0x00.
TEST(ZoneFilters, ZoneData) {
  ExpectFilterCases<ListZoneDataReq>(
      BeforeListZoneData,
      {
          {"no filter", "", {}},
          {"empty filter", "filter {}", {}},
          {"empty ids add nothing", "filter { ids {} }", {}},
          {"customer before next version, then native zone, then ids",
           "filter { NextVersion @2 CustomerId @3 ids { uuids @1 uuids @4 } ZoneNativeId @26 }",
           {{"customer_id = " + IdLit(3), {}},
            {"next_version = " + IdLit(2), {}},
            {"zone_native_id = " + IdLit(26), {}},
            {"id IN ?", {Ids({1, 4})}}}},
          {"bytes as they are, upper-case hex, no length check",
           R"(filter { CustomerId { uuid: "\253\005" } })",
           {{"customer_id = 0xAB05", {}}}},
          {"an identifier without bytes", "filter { NextVersion {} }", {{"next_version = 0x00", {}}}},
      });
}

}  // namespace
}  // namespace manage_task_map
