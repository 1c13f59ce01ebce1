#include "orm/list_filters/operate_iot_device.h"

#include <cstdint>

#include "orm/notation.h"
#include "robot_libs/base/status_macros.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::EmptyIds;
using ::kestrun::orm::IdEquals;
using ::kestrun::orm::Query;
using ::kestrun::orm::WhereIds;

absl::StatusOr<Query> BeforeListIotDevice(const ListIotDeviceReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListIotDeviceReqFilter& f = request.filter();
  KESTRUN_ASSIGN_OR_RETURN(query, WhereIds(query, "id IN ?", f.has_ids(), f.ids(), EmptyIds::kSkip));
  if (f.has_nextversion()) query = query.Where(IdEquals("next_version", f.nextversion()));
  // IotDeviceType_UNKNOWN (0) selects every type.
  if (f.type() != IotDeviceType_UNKNOWN) query = query.Where("type = ?", {int64_t{f.type()}});
  if (f.has_customerid()) query = query.Where(IdEquals("customer_id", f.customerid()));
  return query;
}

}  // namespace manage_task_map
