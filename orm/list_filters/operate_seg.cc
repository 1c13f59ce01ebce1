#include "orm/list_filters/operate_seg.h"

#include "absl/status/status.h"
#include "orm/hooks/conditions.h"
#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::Query;
namespace hooks = ::kestrun::orm::hooks;
using ::kestrun::orm::IdList;

absl::StatusOr<Query> BeforeListSeg(const ListSegReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListSegReqFilter& f = request.filter();
  if (!f.has_ids() || f.ids().uuids_size() == 0) return absl::InvalidArgumentError("ids is empty");
  return query.Where("id IN ?", {IdList(f.ids().uuids())});
}

absl::StatusOr<Query> BeforeListSegPoiRelation(const ListSegPoiRelationReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListSegPoiRelationReqFilter& f = request.filter();
  if (f.has_poiid()) query = query.Where(hooks::IdEquals("poi_id", f.poiid()));
  if (f.has_segid()) query = query.Where(hooks::IdEquals("seg_id", f.segid()));
  return hooks::WhereDeleted(query, f.isdeleted());
}

}  // namespace manage_task_map
