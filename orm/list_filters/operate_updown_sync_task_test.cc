#include "orm/list_filters/operate_updown_sync_task.h"

#include <gtest/gtest.h>

#include "orm/hooks/hook_test_util.h"

namespace updown_trans_task {
namespace {

using ::kestrun::orm::Bytes;
using ::kestrun::orm::hooks::testing::ExpectHookCases;
using ::kestrun::orm::hooks::testing::IdBytes;
using ::kestrun::orm::hooks::testing::Ids;

// Every field set, so that each condition shows it reads only its own field.
constexpr char kAllFields[] = R"(
  ids { uuids { uuid: "AAAAAAAAAAAAAAAA" } }
  resource_ids { uuids { uuid: "RRRRRRRRRRRRRRRR" } uuids { uuid: "SSSSSSSSSSSSSSSS" } }
  related_chassis_map_id { uuid: "CCCCCCCCCCCCCCCC" }
  related_controller_id { uuid: "KKKKKKKKKKKKKKKK" })";

std::string Filter(const std::string& body) { return "filter { " + body + " }"; }

TEST(UpDownSyncTaskHooks, UpDownSyncTask) {
  const std::string all = kAllFields;
  ExpectHookCases<ListUpDownSyncTaskReq>(BeforeListUpDownSyncTask,
                                         {
                                             {"no filter", "", {}, ""},
                                             {"by ids: absent", Filter(""), {}, "ids is empty"},
                                             {"by ids: empty", Filter("ids {}"), {}, "ids is empty"},
                                             {"by ids", Filter(all), {{"id IN ?", {Ids("A")}}}, ""},
                                             {"by resource ids: absent",
                                              Filter("condition: LIST_UP_DOWN_SYNC_BY_RESOURCE_IDS"),
                                              {},
                                              "resource ids is empty"},
                                             {"by resource ids: empty",
                                              Filter("condition: LIST_UP_DOWN_SYNC_BY_RESOURCE_IDS resource_ids {}"),
                                              {},
                                              "resource_ids is empty"},
                                             {"by resource ids",
                                              Filter("condition: LIST_UP_DOWN_SYNC_BY_RESOURCE_IDS " + all),
                                              {{"resource_id IN ?", {Ids("RS")}}},
                                              ""},
                                             {"by chassis map: absent",
                                              Filter("condition: LIST_UP_DOWN_SYNC_BY_RELATED_CHASSIS_ID ids {}"),
                                              {},
                                              "related chassis map id is empty"},
                                             {"by chassis map binds the bytes",
                                              Filter("condition: LIST_UP_DOWN_SYNC_BY_RELATED_CHASSIS_ID " + all),
                                              {{"related_chassis_map_id = ?", {Bytes{IdBytes('C')}}}},
                                              ""},
                                             {"by controller: absent",
                                              Filter("condition: LIST_UP_DOWN_SYNC_BY_RELATED_CONTROLLER_ID"),
                                              {},
                                              "related controller id is empty"},
                                             {"by controller binds the bytes",
                                              Filter("condition: LIST_UP_DOWN_SYNC_BY_RELATED_CONTROLLER_ID " + all),
                                              {{"related_controller_id = ?", {Bytes{IdBytes('K')}}}},
                                              ""},
                                             {"unknown condition adds nothing", Filter("condition: 7 " + all), {}, ""},
                                             {"unknown condition fails on nothing", Filter("condition: -1"), {}, ""},
                                         });
}

}  // namespace
}  // namespace updown_trans_task
