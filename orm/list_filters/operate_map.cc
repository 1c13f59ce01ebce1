#include "orm/list_filters/operate_map.h"

#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::IdEquals;
using ::kestrun::orm::Query;
using ::kestrun::orm::WhereDeleted;

absl::StatusOr<Query> BeforeListMap(const ListMapReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListMapReqFilter& f = request.filter();
  if (f.has_customerid()) query = query.Where(IdEquals("customer_id", f.customerid()));
  if (f.has_nextversion()) query = query.Where(IdEquals("next_version", f.nextversion()));
  return query;
}

absl::StatusOr<Query> BeforeListMapZoneRelation(const ListMapZoneRelationReq& request, const Context& ctx,
                                                Query query) {
  if (!request.has_filter()) return query;
  const ListMapZoneRelationReqFilter& f = request.filter();
  if (f.has_mapid()) query = query.Where(IdEquals("map_id", f.mapid()));
  if (f.has_zoneid()) query = query.Where(IdEquals("zone_id", f.zoneid()));
  return WhereDeleted(query, f.isdeleted());
}

}  // namespace manage_task_map
