/*
 * Checks the POI list filter: absent and empty id lists both fail with "ids is empty", and ids are
 * bound in the order given, 2 before 1.
 */
#include "orm/list_filters/operate_poi.h"

#include <gtest/gtest.h>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::Ids;

TEST(PoiFilters, Poi) {
  ExpectFilterCases<ListPoiReq>(
      BeforeListPoi, {
                         {"no filter", "", {}},
                         {"ids absent", "filter {}", {}, "ids is empty"},
                         {"ids empty", "filter { ids {} }", {}, "ids is empty"},
                         {"ids in order", "filter { ids { uuids @2 uuids @1 } }", {{"id IN ?", {Ids({2, 1})}}}},
                     });
}

}  // namespace
}  // namespace manage_task_map
