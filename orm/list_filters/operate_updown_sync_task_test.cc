/*
 * Table test of the up/down sync task list filter, where the filter's condition selects the single
 * field to filter on. Where possible, cases set every field through kAllFields, so a condition
 * that read another field would show an extra condition. Cases with absent and empty lists check
 * the distinct messages that refuse them.
 */
#include "orm/list_filters/operate_updown_sync_task.h"

#include <gtest/gtest.h>

#include <string>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace updown_trans_task {
namespace {

using ::kestrun::orm::Bytes;
using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::IdBytes;
using ::kestrun::orm::testing::Ids;

// Every field set, so that each condition shows it reads only its own field.
constexpr char kAllFields[] = R"(
  ids { uuids @1 }
  resource_ids { uuids @18 uuids @19 }
  related_chassis_map_id @3
  related_controller_id @11)";

// Wraps a field list in a filter block, e.g. Filter("ids {}") gives "filter { ids {} }". An empty
// body still makes a present filter.
std::string Filter(const std::string& body) { return "filter { " + body + " }"; }

// The absent chassis map case sets only an empty id list, showing that the chassis condition does
// not fall back to it.
TEST(UpDownSyncTaskFilters, UpDownSyncTask) {
  // Copied into a string so that it can be joined to a condition text with +.
  const std::string all = kAllFields;
  // An unset condition behaves as by ids, since Filter("") fails with "ids is empty". The list
  // conditions bind the whole list, while chassis map and controller bind the raw bytes of one
  // identifier. Condition values with no case, such as 7 and -1, return the query with nothing
  // added and no error, even when no field is set.
  ExpectFilterCases<ListUpDownSyncTaskReq>(BeforeListUpDownSyncTask,
                                           {
                                               {"no filter", "", {}},
                                               {"by ids: absent", Filter(""), {}, "ids is empty"},
                                               {"by ids: empty", Filter("ids {}"), {}, "ids is empty"},
                                               {"by ids", Filter(all), {{"id IN ?", {Ids({1})}}}},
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
                                                {{"resource_id IN ?", {Ids({18, 19})}}}},
                                               {"by chassis map: absent",
                                                Filter("condition: LIST_UP_DOWN_SYNC_BY_RELATED_CHASSIS_ID ids {}"),
                                                {},
                                                "related chassis map id is empty"},
                                               {"by chassis map binds the bytes",
                                                Filter("condition: LIST_UP_DOWN_SYNC_BY_RELATED_CHASSIS_ID " + all),
                                                {{"related_chassis_map_id = ?", {Bytes{IdBytes(3)}}}}},
                                               {"by controller: absent",
                                                Filter("condition: LIST_UP_DOWN_SYNC_BY_RELATED_CONTROLLER_ID"),
                                                {},
                                                "related controller id is empty"},
                                               {"by controller binds the bytes",
                                                Filter("condition: LIST_UP_DOWN_SYNC_BY_RELATED_CONTROLLER_ID " + all),
                                                {{"related_controller_id = ?", {Bytes{IdBytes(11)}}}}},
                                               {"unknown condition adds nothing", Filter("condition: 7 " + all), {}},
                                               {"unknown condition fails on nothing", Filter("condition: -1"), {}},
                                           });
}

}  // namespace
}  // namespace updown_trans_task
