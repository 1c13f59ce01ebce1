/*
 * Checks the segment and segment-to-point-of-interest list filters through table cases. Each case
 * gives a name, a filter in text form, the expected conditions in order with their bound values,
 * and optionally an expected error message.
 */
#include "orm/list_filters/operate_seg.h"

#include <gtest/gtest.h>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::IdLit;
using ::kestrun::orm::testing::Ids;

// A segment filter needs identifiers. An absent list and an empty one fail with the same message,
// while no filter at all adds nothing.
TEST(SegFilters, Seg) {
  ExpectFilterCases<ListSegReq>(BeforeListSeg, {
                                                   {"no filter", "", {}},
                                                   {"ids absent", "filter {}", {}, "ids is empty"},
                                                   {"ids empty", "filter { ids {} }", {}, "ids is empty"},
                                                   {"one id", "filter { ids { uuids @1 } }", {{"id IN ?", {Ids({1})}}}},
                                               });
}

// Whenever a filter is present, the deletion mark is tested and comes last. The point of interest
// is appended before the segment, whatever their order in the text.
TEST(SegFilters, SegPoiRelation) {
  ExpectFilterCases<ListSegPoiRelationReq>(
      BeforeListSegPoiRelation,
      {
          {"no filter", "", {}},
          {"empty filter", "filter {}", {{"deleted_at IS NULL", {}}}},
          {"point of interest before segment",
           "filter { SegId @19 PoiId @16 }",
           {{"poi_id = " + IdLit(16), {}}, {"seg_id = " + IdLit(19), {}}, {"deleted_at IS NULL", {}}}},
          {"deleted rows",
           "filter { SegId @19 IsDeleted: true }",
           {{"seg_id = " + IdLit(19), {}}, {"NOT (deleted_at IS NULL)", {}}}},
      });
}

}  // namespace
}  // namespace manage_task_map
