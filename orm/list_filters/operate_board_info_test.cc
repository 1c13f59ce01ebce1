/*
 * Checks the conditions that the board filters append for requests in text form. Each case gives a
 * name, the request and the expected conditions in order.
 */
#include "orm/list_filters/operate_board_info.h"

#include <gtest/gtest.h>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::IdLit;
using ::kestrun::orm::testing::Ids;

TEST(BoardInfoFilters, BoardInfo) {
  ExpectFilterCases<ListBoardInfoReq>(
      BeforeListBoardInfo,
      {
          {"no filter lists deleted boards too", "", {}},
          {"empty filter", "filter {}", {{"deleted_at IS NULL", {}}}},
          {"present but empty ids match nothing",
           "filter { ids {} }",
           {{"id IN ?", {Ids({})}}, {"deleted_at IS NULL", {}}}},
          {"ids", "filter { ids { uuids @1 uuids @2 } }", {{"id IN ?", {Ids({1, 2})}}, {"deleted_at IS NULL", {}}}},
      });
}

TEST(BoardInfoFilters, DeviceBoardAssociation) {
  // The association filter reads the same ids field as board info, with the same empty-list rule.
  ExpectFilterCases<ListDeviceBoardAssociationReq>(BeforeListDeviceBoardAssociation,
                                                   {
                                                       {"no filter", "", {}},
                                                       {"empty filter", "filter {}", {{"deleted_at IS NULL", {}}}},
                                                       {"ids, device, board, deletion mark",
                                                        "filter { boardId @2 deviceId @4 ids {} }",
                                                        {{"id IN ?", {Ids({})}},
                                                         {"device_id = " + IdLit(4), {}},
                                                         {"board_id = " + IdLit(2), {}},
                                                         {"deleted_at IS NULL", {}}}},
                                                   });
}

}  // namespace
}  // namespace manage_task_map
