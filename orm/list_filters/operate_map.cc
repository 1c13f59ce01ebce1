/*
 * Turns the filters of map and map–zone relation List requests into id equality conditions, each
 * added only for a field that is present.
 */
#include "orm/list_filters/operate_map.h"

#include "orm/notation.h"

namespace manage_task_map {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListMap(const ListMapReq& request, const orm::Context& ctx, orm::Query query) {
  if (!request.has_filter()) return query;
  const ListMapReqFilter& f = request.filter();
  if (f.has_customerid()) query = query.Where(orm::IdEquals("customer_id", f.customerid()));
  if (f.has_nextversion()) query = query.Where(orm::IdEquals("next_version", f.nextversion()));
  return query;
}

// The deletion mark applies whenever a filter is present, even with no id set: false keeps rows
// whose deleted_at is null, and true keeps the others, as the tests expect.
absl::StatusOr<orm::Query> BeforeListMapZoneRelation(const ListMapZoneRelationReq& request, const orm::Context& ctx,
                                                     orm::Query query) {
  if (!request.has_filter()) return query;
  const ListMapZoneRelationReqFilter& f = request.filter();
  if (f.has_mapid()) query = query.Where(orm::IdEquals("map_id", f.mapid()));
  if (f.has_zoneid()) query = query.Where(orm::IdEquals("zone_id", f.zoneid()));
  return orm::WhereDeleted(query, f.isdeleted());
}

}  // namespace manage_task_map
