/*
 * Turns the filters of segment and segment–POI relation List requests into conditions. A segment
 * filter must carry ids, otherwise the call fails with "ids is empty". A relation filter adds poi
 * and segment ids when set and always ends with the deletion mark.
 */
#include "orm/list_filters/operate_seg.h"

#include "orm/notation.h"

namespace manage_task_map {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListSeg(const ListSegReq& request, const orm::Context& ctx, orm::Query query) {
  if (!request.has_filter()) return query;
  const ListSegReqFilter& f = request.filter();
  return orm::WhereIds(query, "id IN ?", f.has_ids(), f.ids(), orm::EmptyIds::kRefuse, "ids is empty");
}

absl::StatusOr<orm::Query> BeforeListSegPoiRelation(const ListSegPoiRelationReq& request, const orm::Context& ctx,
                                                    orm::Query query) {
  if (!request.has_filter()) return query;
  const ListSegPoiRelationReqFilter& f = request.filter();
  if (f.has_poiid()) query = query.Where(orm::IdEquals("poi_id", f.poiid()));
  if (f.has_segid()) query = query.Where(orm::IdEquals("seg_id", f.segid()));
  return orm::WhereDeleted(query, f.isdeleted());
}

}  // namespace manage_task_map
