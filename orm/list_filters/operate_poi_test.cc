#include "orm/list_filters/operate_poi.h"

#include <gtest/gtest.h>

#include "orm/hooks/hook_test_util.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::hooks::testing::ExpectHookCases;
using ::kestrun::orm::hooks::testing::Ids;

TEST(PoiHooks, Poi) {
  ExpectHookCases<ListPoiReq>(
      BeforeListPoi, {
                         {"no filter", "", {}, ""},
                         {"ids absent", "filter {}", {}, "ids is empty"},
                         {"ids empty", "filter { ids {} }", {}, "ids is empty"},
                         {"ids in order",
                          R"(filter { ids { uuids { uuid: "BBBBBBBBBBBBBBBB" } uuids { uuid: "AAAAAAAAAAAAAAAA" } } })",
                          {{"id IN ?", {Ids("BA")}}},
                          ""},
                     });
}

}  // namespace
}  // namespace manage_task_map
