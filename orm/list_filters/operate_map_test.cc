#include "orm/list_filters/operate_map.h"

#include <gtest/gtest.h>

#include "orm/hooks/hook_test_util.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::hooks::testing::ExpectHookCases;
using ::kestrun::orm::hooks::testing::IdLit;

TEST(MapHooks, Map) {
  ExpectHookCases<ListMapReq>(BeforeListMap,
                              {
                                  {"no filter", "", {}, ""},
                                  {"empty filter", "filter {}", {}, ""},
                                  {"customer before next version",
                                   R"(filter { NextVersion { uuid: "BBBBBBBBBBBBBBBB" }
                                               CustomerId { uuid: "CCCCCCCCCCCCCCCC" } })",
                                   {{"customer_id = " + IdLit('C'), {}}, {"next_version = " + IdLit('B'), {}}},
                                   ""},
                              });
}

TEST(MapHooks, MapZoneRelation) {
  ExpectHookCases<ListMapZoneRelationReq>(
      BeforeListMapZoneRelation,
      {
          {"no filter", "", {}, ""},
          {"only the deletion mark", "filter { IsDeleted: false }", {{"deleted_at IS NULL", {}}}, ""},
          {"map before zone, deletion mark last",
           R"(filter { ZoneId { uuid: "ZZZZZZZZZZZZZZZZ" } MapId { uuid: "MMMMMMMMMMMMMMMM" } IsDeleted: true })",
           {{"map_id = " + IdLit('M'), {}}, {"zone_id = " + IdLit('Z'), {}}, {"NOT (deleted_at IS NULL)", {}}},
           ""},
      });
}

}  // namespace
}  // namespace manage_task_map
