#include "orm/list_filters/operate_iot_device.h"

#include "absl/status/status.h"
#include "orm/hooks/conditions.h"
#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::Query;
namespace hooks = ::kestrun::orm::hooks;
using ::kestrun::orm::IdList;

absl::StatusOr<Query> BeforeListIotDevice(const ListIotDeviceReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListIotDeviceReqFilter& f = request.filter();
  if (f.has_ids() && f.ids().uuids_size() > 0) query = query.Where("id IN ?", {IdList(f.ids().uuids())});
  if (f.has_nextversion()) query = query.Where(hooks::IdEquals("next_version", f.nextversion()));
  // IotDeviceType_UNKNOWN (0) selects every type.
  if (f.type() != IotDeviceType_UNKNOWN) query = query.Where("type = ?", {int64_t{f.type()}});
  if (f.has_customerid()) query = query.Where(hooks::IdEquals("customer_id", f.customerid()));
  return query;
}

}  // namespace manage_task_map
