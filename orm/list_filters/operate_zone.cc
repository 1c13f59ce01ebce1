#include "orm/list_filters/operate_zone.h"

#include "absl/status/status.h"
#include "orm/hooks/conditions.h"
#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::Query;
namespace hooks = ::kestrun::orm::hooks;
using ::kestrun::orm::IdList;

absl::StatusOr<Query> BeforeListZoneInfo(const ListZoneInfoReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListZoneInfoReqFilter& f = request.filter();
  query = hooks::WhereDeleted(query, f.isdeleted());
  if (f.has_ids() && f.ids().uuids_size() > 0) query = query.Where("id IN ?", {IdList(f.ids().uuids())});
  return query;
}

absl::StatusOr<Query> BeforeListZoneData(const ListZoneDataReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListZoneDataReqFilter& f = request.filter();
  if (f.has_customerid()) query = query.Where(hooks::IdEquals("customer_id", f.customerid()));
  if (f.has_nextversion()) query = query.Where(hooks::IdEquals("next_version", f.nextversion()));
  if (f.has_zonenativeid()) query = query.Where(hooks::IdEquals("zone_native_id", f.zonenativeid()));
  if (f.has_ids() && f.ids().uuids_size() > 0) query = query.Where("id IN ?", {IdList(f.ids().uuids())});
  return query;
}

}  // namespace manage_task_map
