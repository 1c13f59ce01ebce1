#include "orm/list_filters/operate_sub_task.h"

#include "orm/notation.h"
#include "robot_libs/base/status_macros.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::EmptyIds;
using ::kestrun::orm::IdEquals;
using ::kestrun::orm::Query;
using ::kestrun::orm::WhereIds;

absl::StatusOr<Query> BeforeListSubTask(const ListSubTaskReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListSubTaskReqFilter& f = request.filter();
  // An empty list renders as "(NULL)".
  KESTRUN_ASSIGN_OR_RETURN(query, WhereIds(query, "id in (?)", f.has_ids(), f.ids(), EmptyIds::kMatchNone));
  if (f.has_zoneid()) query = query.Where(IdEquals("zone_id", f.zoneid()));
  if (f.has_nextversion()) query = query.Where(IdEquals("next_version", f.nextversion()));
  return query;
}

}  // namespace manage_task_map
