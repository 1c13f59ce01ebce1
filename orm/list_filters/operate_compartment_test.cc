#include "orm/list_filters/operate_compartment.h"

#include <gtest/gtest.h>

#include "orm/hooks/hook_test_util.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::hooks::testing::ExpectHookCases;
using ::kestrun::orm::hooks::testing::Ids;

TEST(CompartmentHooks, CompartmentData) {
  ExpectHookCases<ListCompartmentDataReq>(
      BeforeListCompartmentData,
      {
          {"no filter lists confirmed deletions too", "", {}, ""},
          {"ids absent", "filter {}", {}, "ids is empty"},
          {"ids empty", "filter { ids {} }", {}, "ids is empty"},
          {"ids, then confirmed deletions left out",
           R"(filter { ids { uuids { uuid: "AAAAAAAAAAAAAAAA" } uuids { uuid: "BBBBBBBBBBBBBBBB" } } })",
           {{"id IN ?", {Ids("AB")}}, {"ensure_delete = ?", {false}}},
           ""},
      });
}

}  // namespace
}  // namespace manage_task_map
