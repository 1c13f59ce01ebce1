#include "orm/list_filters/operate_zone.h"

#include <gtest/gtest.h>

#include "orm/hooks/hook_test_util.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::hooks::testing::ExpectHookCases;
using ::kestrun::orm::hooks::testing::IdLit;
using ::kestrun::orm::hooks::testing::Ids;

TEST(ZoneHooks, ZoneInfo) {
  ExpectHookCases<ListZoneInfoReq>(
      BeforeListZoneInfo, {
                              {"no filter", "", {}, ""},
                              {"empty filter keeps deleted rows out", "filter {}", {{"deleted_at IS NULL", {}}}, ""},
                              {"deleted only", "filter { IsDeleted: true }", {{"NOT (deleted_at IS NULL)", {}}}, ""},
                              {"empty ids add nothing", "filter { ids {} }", {{"deleted_at IS NULL", {}}}, ""},
                              {"ids after the deletion mark",
                               R"(filter { IsDeleted: true ids { uuids { uuid: "AAAAAAAAAAAAAAAA" } uuids {} } })",
                               {{"NOT (deleted_at IS NULL)", {}}, {"id IN ?", {Ids(std::string("A\0", 2))}}},
                               ""},
                          });
}

TEST(ZoneHooks, ZoneData) {
  ExpectHookCases<ListZoneDataReq>(
      BeforeListZoneData,
      {
          {"no filter", "", {}, ""},
          {"empty filter", "filter {}", {}, ""},
          {"empty ids add nothing", "filter { ids {} }", {}, ""},
          {"customer before next version, then native zone, then ids",
           R"(filter {
                NextVersion { uuid: "BBBBBBBBBBBBBBBB" }
                CustomerId { uuid: "CCCCCCCCCCCCCCCC" }
                ids { uuids { uuid: "AAAAAAAAAAAAAAAA" } uuids { uuid: "DDDDDDDDDDDDDDDD" } }
                ZoneNativeId { uuid: "ZZZZZZZZZZZZZZZZ" } })",
           {{"customer_id = " + IdLit('C'), {}},
            {"next_version = " + IdLit('B'), {}},
            {"zone_native_id = " + IdLit('Z'), {}},
            {"id IN ?", {Ids("AD")}}},
           ""},
          {"bytes as they are, upper-case hex, no length check",
           R"(filter { CustomerId { uuid: "\253\005" } })",
           {{"customer_id = 0xAB05", {}}},
           ""},
          {"an identifier without bytes", "filter { NextVersion {} }", {{"next_version = 0x00", {}}}, ""},
      });
}

}  // namespace
}  // namespace manage_task_map
