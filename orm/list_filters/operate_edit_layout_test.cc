#include "orm/list_filters/operate_edit_layout.h"

#include <gtest/gtest.h>

#include "orm/hooks/hook_test_util.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::hooks::testing::ExpectHookCases;
using ::kestrun::orm::hooks::testing::Ids;

TEST(EditLayoutHooks, EditLayout) {
  ExpectHookCases<ListEditLayoutReq>(BeforeListEditLayout,
                                     {
                                         {"no filter", "", {}, ""},
                                         {"ids absent", "filter {}", {}, "ids is empty"},
                                         {"ids empty", "filter { ids {} }", {}, "ids is empty"},
                                         {"ids",
                                          R"(filter { ids { uuids { uuid: "AAAAAAAAAAAAAAAA" } uuids {} } })",
                                          {{"id IN ?", {Ids(std::string("A\0", 2))}}},
                                          ""},
                                     });
}

}  // namespace
}  // namespace manage_task_map
