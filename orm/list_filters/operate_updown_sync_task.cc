#include "orm/list_filters/operate_updown_sync_task.h"

#include "absl/status/status.h"
#include "orm/notation.h"

namespace updown_trans_task {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListUpDownSyncTask(const ListUpDownSyncTaskReq& request, const orm::Context& ctx,
                                                    orm::Query query) {
  if (!request.has_filter()) return query;
  const ListUpDownSyncTaskReqFilter& f = request.filter();
  // The condition picks exactly one filter field; the others are not read.
  switch (f.condition()) {
    case LIST_UP_DOWN_SYNC_BY_IDS:
      return orm::WhereIds(query, "id IN ?", f.has_ids(), f.ids(), orm::EmptyIds::kRefuse, "ids is empty");
    case LIST_UP_DOWN_SYNC_BY_RESOURCE_IDS:
      // An absent list and an empty one are refused in different words.
      if (!f.has_resource_ids()) return absl::InvalidArgumentError("resource ids is empty");
      return orm::WhereIds(query, "resource_id IN ?", f.has_resource_ids(), f.resource_ids(), orm::EmptyIds::kRefuse,
                           "resource_ids is empty");
    case LIST_UP_DOWN_SYNC_BY_RELATED_CHASSIS_ID:
      if (!f.has_related_chassis_map_id()) return absl::InvalidArgumentError("related chassis map id is empty");
      return query.Where("related_chassis_map_id = ?", {orm::IdValue(f.related_chassis_map_id())});
    case LIST_UP_DOWN_SYNC_BY_RELATED_CONTROLLER_ID:
      if (!f.has_related_controller_id()) return absl::InvalidArgumentError("related controller id is empty");
      return query.Where("related_controller_id = ?", {orm::IdValue(f.related_controller_id())});
    default:
      // A condition this version does not know adds nothing.
      return query;
  }
}

}  // namespace updown_trans_task
