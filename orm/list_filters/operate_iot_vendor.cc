/*
 * Turns the filter of an IoT vendor List request into an id list condition and then a type
 * condition. An empty id list and the unknown type each add nothing; an error from the id list is
 * passed back.
 */
#include "orm/list_filters/operate_iot_vendor.h"

#include <cstdint>

#include "orm/notation.h"
#include "robot_libs/base/status_macros.h"

namespace manage_task_map {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListIotVendor(const ListIotVendorReq& request, const orm::Context& ctx,
                                               orm::Query query) {
  if (!request.has_filter()) return query;
  const ListIotVendorReqFilter& f = request.filter();
  KESTRUN_ASSIGN_OR_RETURN(query, orm::WhereIds(query, "id IN ?", f.has_ids(), f.ids(), orm::EmptyIds::kSkip));
  if (f.type() != IotDeviceType_UNKNOWN) query = query.Where("type = ?", {int64_t{f.type()}});
  return query;
}

}  // namespace manage_task_map
