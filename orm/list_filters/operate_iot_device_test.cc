/*
 * Checks the IoT device list filter. The last case writes its fields in reverse, and the expected
 * conditions still follow the function's order.
 */
#include "orm/list_filters/operate_iot_device.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::IdLit;
using ::kestrun::orm::testing::Ids;

TEST(IotDeviceFilters, IotDevice) {
  // IotDeviceTypeBs binds as 2. A filter whose only field is IotDeviceType_UNKNOWN, or an empty id
  // list, adds no condition.
  ExpectFilterCases<ListIotDeviceReq>(
      BeforeListIotDevice, {
                               {"no filter", "", {}},
                               {"unknown type selects every type", "filter { type: IotDeviceType_UNKNOWN }", {}},
                               {"empty ids add nothing", "filter { ids {} }", {}},
                               {"ids, next version, type, customer",
                                "filter { CustomerId @3 type: IotDeviceTypeBs NextVersion @14 ids { uuids @1 } }",
                                {{"id IN ?", {Ids({1})}},
                                 {"next_version = " + IdLit(14), {}},
                                 {"type = ?", {int64_t{2}}},
                                 {"customer_id = " + IdLit(3), {}}}},
                           });
}

}  // namespace
}  // namespace manage_task_map
