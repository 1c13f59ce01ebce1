/*
 * Builds the conditions of zone info and zone data listings from their filters, returning the
 * query unchanged without one. Identifier lists are applied last with kSkip, so a present but
 * empty list adds nothing.
 */
#include "orm/list_filters/operate_zone.h"

#include "orm/notation.h"

namespace manage_task_map {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListZoneInfo(const ListZoneInfoReq& request, const orm::Context& ctx,
                                              orm::Query query) {
  if (!request.has_filter()) return query;
  const ListZoneInfoReqFilter& f = request.filter();
  // Zone info always tests the deletion mark, before any identifier list.
  query = orm::WhereDeleted(query, f.isdeleted());
  return orm::WhereIds(query, "id IN ?", f.has_ids(), f.ids(), orm::EmptyIds::kSkip);
}

absl::StatusOr<orm::Query> BeforeListZoneData(const ListZoneDataReq& request, const orm::Context& ctx,
                                              orm::Query query) {
  if (!request.has_filter()) return query;
  const ListZoneDataReqFilter& f = request.filter();
  if (f.has_customerid()) query = query.Where(orm::IdEquals("customer_id", f.customerid()));
  if (f.has_nextversion()) query = query.Where(orm::IdEquals("next_version", f.nextversion()));
  if (f.has_zonenativeid()) query = query.Where(orm::IdEquals("zone_native_id", f.zonenativeid()));
  return orm::WhereIds(query, "id IN ?", f.has_ids(), f.ids(), orm::EmptyIds::kSkip);
}

}  // namespace manage_task_map
