#include "orm/list_filters/operate_seg.h"

#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::EmptyIds;
using ::kestrun::orm::IdEquals;
using ::kestrun::orm::Query;
using ::kestrun::orm::WhereDeleted;
using ::kestrun::orm::WhereIds;

absl::StatusOr<Query> BeforeListSeg(const ListSegReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListSegReqFilter& f = request.filter();
  return WhereIds(query, "id IN ?", f.has_ids(), f.ids(), EmptyIds::kRefuse, "ids is empty");
}

absl::StatusOr<Query> BeforeListSegPoiRelation(const ListSegPoiRelationReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListSegPoiRelationReqFilter& f = request.filter();
  if (f.has_poiid()) query = query.Where(IdEquals("poi_id", f.poiid()));
  if (f.has_segid()) query = query.Where(IdEquals("seg_id", f.segid()));
  return WhereDeleted(query, f.isdeleted());
}

}  // namespace manage_task_map
