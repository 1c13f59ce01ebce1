/*
 * Turns the filter of an IoT device List request into conditions on id list, next version, device
 * type and customer. Each is added only when set, in that order. An empty id list adds nothing,
 * and an error from building the id condition is returned as is.
 */
#include "orm/list_filters/operate_iot_device.h"

#include <cstdint>

#include "orm/notation.h"
#include "robot_libs/base/status_macros.h"

namespace manage_task_map {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListIotDevice(const ListIotDeviceReq& request, const orm::Context& ctx,
                                               orm::Query query) {
  if (!request.has_filter()) return query;
  const ListIotDeviceReqFilter& f = request.filter();
  KESTRUN_ASSIGN_OR_RETURN(query, orm::WhereIds(query, "id IN ?", f.has_ids(), f.ids(), orm::EmptyIds::kSkip));
  if (f.has_nextversion()) query = query.Where(orm::IdEquals("next_version", f.nextversion()));
  // IotDeviceType_UNKNOWN (0) selects every type.
  if (f.type() != IotDeviceType_UNKNOWN) query = query.Where("type = ?", {int64_t{f.type()}});
  if (f.has_customerid()) query = query.Where(orm::IdEquals("customer_id", f.customerid()));
  return query;
}

}  // namespace manage_task_map
