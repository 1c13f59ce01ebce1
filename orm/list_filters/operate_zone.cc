#include "orm/list_filters/operate_zone.h"

#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::EmptyIds;
using ::kestrun::orm::IdEquals;
using ::kestrun::orm::Query;
using ::kestrun::orm::WhereDeleted;
using ::kestrun::orm::WhereIds;

absl::StatusOr<Query> BeforeListZoneInfo(const ListZoneInfoReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListZoneInfoReqFilter& f = request.filter();
  query = WhereDeleted(query, f.isdeleted());
  return WhereIds(query, "id IN ?", f.has_ids(), f.ids(), EmptyIds::kSkip);
}

absl::StatusOr<Query> BeforeListZoneData(const ListZoneDataReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListZoneDataReqFilter& f = request.filter();
  if (f.has_customerid()) query = query.Where(IdEquals("customer_id", f.customerid()));
  if (f.has_nextversion()) query = query.Where(IdEquals("next_version", f.nextversion()));
  if (f.has_zonenativeid()) query = query.Where(IdEquals("zone_native_id", f.zonenativeid()));
  return WhereIds(query, "id IN ?", f.has_ids(), f.ids(), EmptyIds::kSkip);
}

}  // namespace manage_task_map
