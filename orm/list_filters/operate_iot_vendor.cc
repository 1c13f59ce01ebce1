#include "orm/list_filters/operate_iot_vendor.h"

#include "absl/status/status.h"
#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::IdList;
using ::kestrun::orm::Query;

absl::StatusOr<Query> BeforeListIotVendor(const ListIotVendorReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListIotVendorReqFilter& f = request.filter();
  if (f.has_ids() && f.ids().uuids_size() > 0) query = query.Where("id IN ?", {IdList(f.ids().uuids())});
  if (f.type() != IotDeviceType_UNKNOWN) query = query.Where("type = ?", {int64_t{f.type()}});
  return query;
}

}  // namespace manage_task_map
