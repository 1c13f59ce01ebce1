/*
 * Checks the map list filters: conditions follow the function's order, not the order of fields in
 * the filter text.
 */
#include "orm/list_filters/operate_map.h"

#include <gtest/gtest.h>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::IdLit;

TEST(MapFilters, Map) {
  ExpectFilterCases<ListMapReq>(BeforeListMap,
                                {
                                    {"no filter", "", {}},
                                    {"empty filter", "filter {}", {}},
                                    {"customer before next version",
                                     "filter { NextVersion @2 CustomerId @3 }",
                                     {{"customer_id = " + IdLit(3), {}}, {"next_version = " + IdLit(2), {}}}},
                                });
}

// IsDeleted is always rendered, false as deleted_at IS NULL and true as its negation. It comes
// after the map and zone ids.
TEST(MapFilters, MapZoneRelation) {
  ExpectFilterCases<ListMapZoneRelationReq>(
      BeforeListMapZoneRelation,
      {
          {"no filter", "", {}},
          {"only the deletion mark", "filter { IsDeleted: false }", {{"deleted_at IS NULL", {}}}},
          {"map before zone, deletion mark last",
           "filter { ZoneId @26 MapId @13 IsDeleted: true }",
           {{"map_id = " + IdLit(13), {}}, {"zone_id = " + IdLit(26), {}}, {"NOT (deleted_at IS NULL)", {}}}},
      });
}

}  // namespace
}  // namespace manage_task_map
