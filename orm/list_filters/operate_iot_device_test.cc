#include <gtest/gtest.h>

#include <cstdint>

#include "orm/hooks/hook_test_util.h"
#include "orm/list_filters/operate_iot_device.h"
#include "orm/list_filters/operate_iot_vendor.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::hooks::testing::ExpectHookCases;
using ::kestrun::orm::hooks::testing::IdLit;
using ::kestrun::orm::hooks::testing::Ids;

TEST(IotHooks, IotDevice) {
  ExpectHookCases<ListIotDeviceReq>(
      BeforeListIotDevice, {
                               {"no filter", "", {}, ""},
                               {"unknown type selects every type", "filter { type: IotDeviceType_UNKNOWN }", {}, ""},
                               {"empty ids add nothing", "filter { ids {} }", {}, ""},
                               {"ids, next version, type, customer",
                                R"(filter { CustomerId { uuid: "CCCCCCCCCCCCCCCC" } type: IotDeviceTypeBs
                       NextVersion { uuid: "NNNNNNNNNNNNNNNN" } ids { uuids { uuid: "AAAAAAAAAAAAAAAA" } } })",
                                {{"id IN ?", {Ids("A")}},
                                 {"next_version = " + IdLit('N'), {}},
                                 {"type = ?", {int64_t{2}}},
                                 {"customer_id = " + IdLit('C'), {}}},
                                ""},
                           });
}

TEST(IotHooks, IotVendor) {
  ExpectHookCases<ListIotVendorReq>(
      BeforeListIotVendor,
      {
          {"no filter", "", {}, ""},
          {"empty filter", "filter {}", {}, ""},
          {"empty ids add nothing", "filter { ids {} type: IotDeviceTypeAccess }", {{"type = ?", {int64_t{3}}}}, ""},
          {"ids, then type",
           R"(filter { type: IotDeviceTypeLift ids { uuids { uuid: "AAAAAAAAAAAAAAAA" } uuids { uuid: "BBBBBBBBBBBBBBBB" } } })",
           {{"id IN ?", {Ids("AB")}}, {"type = ?", {int64_t{1}}}},
           ""},
      });
}

}  // namespace
}  // namespace manage_task_map
