#include "orm/list_filters/operate_seg.h"

#include <gtest/gtest.h>

#include "orm/hooks/hook_test_util.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::hooks::testing::ExpectHookCases;
using ::kestrun::orm::hooks::testing::IdLit;
using ::kestrun::orm::hooks::testing::Ids;

TEST(SegHooks, Seg) {
  ExpectHookCases<ListSegReq>(
      BeforeListSeg,
      {
          {"no filter", "", {}, ""},
          {"ids absent", "filter {}", {}, "ids is empty"},
          {"ids empty", "filter { ids {} }", {}, "ids is empty"},
          {"one id", R"(filter { ids { uuids { uuid: "AAAAAAAAAAAAAAAA" } } })", {{"id IN ?", {Ids("A")}}}, ""},
      });
}

TEST(SegHooks, SegPoiRelation) {
  ExpectHookCases<ListSegPoiRelationReq>(
      BeforeListSegPoiRelation,
      {
          {"no filter", "", {}, ""},
          {"empty filter", "filter {}", {{"deleted_at IS NULL", {}}}, ""},
          {"point of interest before segment",
           R"(filter { SegId { uuid: "SSSSSSSSSSSSSSSS" } PoiId { uuid: "PPPPPPPPPPPPPPPP" } })",
           {{"poi_id = " + IdLit('P'), {}}, {"seg_id = " + IdLit('S'), {}}, {"deleted_at IS NULL", {}}},
           ""},
          {"deleted rows",
           R"(filter { SegId { uuid: "SSSSSSSSSSSSSSSS" } IsDeleted: true })",
           {{"seg_id = " + IdLit('S'), {}}, {"NOT (deleted_at IS NULL)", {}}},
           ""},
      });
}

}  // namespace
}  // namespace manage_task_map
