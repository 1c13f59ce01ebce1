#include "orm/list_filters/operate_iot_vendor.h"

#include <cstdint>

#include "orm/notation.h"
#include "robot_libs/base/status_macros.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::EmptyIds;
using ::kestrun::orm::Query;
using ::kestrun::orm::WhereIds;

absl::StatusOr<Query> BeforeListIotVendor(const ListIotVendorReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListIotVendorReqFilter& f = request.filter();
  KESTRUN_ASSIGN_OR_RETURN(query, WhereIds(query, "id IN ?", f.has_ids(), f.ids(), EmptyIds::kSkip));
  if (f.type() != IotDeviceType_UNKNOWN) query = query.Where("type = ?", {int64_t{f.type()}});
  return query;
}

}  // namespace manage_task_map
