#include "orm/list_filters/operate_board_info.h"

#include <gtest/gtest.h>

#include "orm/hooks/hook_test_util.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::hooks::testing::ExpectHookCases;
using ::kestrun::orm::hooks::testing::IdLit;
using ::kestrun::orm::hooks::testing::Ids;

TEST(BoardInfoHooks, BoardInfo) {
  ExpectHookCases<ListBoardInfoReq>(
      BeforeListBoardInfo,
      {
          {"no filter lists deleted boards too", "", {}, ""},
          {"empty filter", "filter {}", {{"deleted_at IS NULL", {}}}, ""},
          {"present but empty ids match nothing",
           "filter { ids {} }",
           {{"id IN ?", {Ids("")}}, {"deleted_at IS NULL", {}}},
           ""},
          {"ids",
           R"(filter { ids { uuids { uuid: "AAAAAAAAAAAAAAAA" } uuids { uuid: "BBBBBBBBBBBBBBBB" } } })",
           {{"id IN ?", {Ids("AB")}}, {"deleted_at IS NULL", {}}},
           ""},
      });
}

TEST(BoardInfoHooks, DeviceBoardAssociation) {
  ExpectHookCases<ListDeviceBoardAssociationReq>(
      BeforeListDeviceBoardAssociation,
      {
          {"no filter", "", {}, ""},
          {"empty filter", "filter {}", {{"deleted_at IS NULL", {}}}, ""},
          {"ids, device, board, deletion mark",
           R"(filter { boardId { uuid: "BBBBBBBBBBBBBBBB" } deviceId { uuid: "DDDDDDDDDDDDDDDD" } ids {} })",
           {{"id IN ?", {Ids("")}},
            {"device_id = " + IdLit('D'), {}},
            {"board_id = " + IdLit('B'), {}},
            {"deleted_at IS NULL", {}}},
           ""},
      });
}

}  // namespace
}  // namespace manage_task_map
