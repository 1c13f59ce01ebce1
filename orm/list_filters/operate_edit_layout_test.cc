/*
 * Checks the edit layout list filter: no filter adds nothing, and an absent or empty id list
 * fails.
 */
#include "orm/list_filters/operate_edit_layout.h"

#include <gtest/gtest.h>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::Ids;
using ::kestrun::orm::testing::kNoBytes;

TEST(EditLayoutFilters, EditLayout) {
  // An empty uuid entry (kNoBytes) is still bound in the list, in its place after id 1, not
  // dropped.
  ExpectFilterCases<ListEditLayoutReq>(
      BeforeListEditLayout, {
                                {"no filter", "", {}},
                                {"ids absent", "filter {}", {}, "ids is empty"},
                                {"ids empty", "filter { ids {} }", {}, "ids is empty"},
                                {"ids", "filter { ids { uuids @1 uuids {} } }", {{"id IN ?", {Ids({1, kNoBytes})}}}},
                            });
}

}  // namespace
}  // namespace manage_task_map
