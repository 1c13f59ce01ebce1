/*
 * Checks the IoT vendor list filter. An empty id list leaves the type condition alone
 * (IotDeviceTypeAccess binds 3), and ids come before type whatever their order in the text.
 */
#include "orm/list_filters/operate_iot_vendor.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::Ids;

TEST(IotVendorFilters, IotVendor) {
  ExpectFilterCases<ListIotVendorReq>(
      BeforeListIotVendor,
      {
          {"no filter", "", {}},
          {"empty filter", "filter {}", {}},
          {"empty ids add nothing", "filter { ids {} type: IotDeviceTypeAccess }", {{"type = ?", {int64_t{3}}}}},
          {"ids, then type",
           "filter { type: IotDeviceTypeLift ids { uuids @1 uuids @2 } }",
           {{"id IN ?", {Ids({1, 2})}}, {"type = ?", {int64_t{1}}}}},
      });
}

}  // namespace
}  // namespace manage_task_map
