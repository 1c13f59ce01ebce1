/*
 * Turns the filter of a POI List request into one condition that binds its ids as a list. A
 * present filter with no ids fails with InvalidArgument.
 */
#include "orm/list_filters/operate_poi.h"

#include "absl/status/status.h"
#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::IdList;
using ::kestrun::orm::Query;

absl::StatusOr<Query> BeforeListPoi(const ListPoiReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListPoiReqFilter& f = request.filter();
  // A missing id message and one with zero uuids are refused alike.
  if (!f.has_ids() || f.ids().uuids_size() == 0) return absl::InvalidArgumentError("ids is empty");
  return query.Where("id IN ?", {IdList(f.ids().uuids())});
}

}  // namespace manage_task_map
