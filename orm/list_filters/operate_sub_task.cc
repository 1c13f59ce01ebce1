/*
 * Turns the filter of a sub-task List request into query conditions: the identifier list first,
 * then zone and next version equalities. A missing filter returns the query untouched.
 */
#include "orm/list_filters/operate_sub_task.h"

#include "orm/notation.h"
#include "robot_libs/base/status_macros.h"

namespace manage_task_map {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListSubTask(const ListSubTaskReq& request, const orm::Context& ctx, orm::Query query) {
  if (!request.has_filter()) return query;
  const ListSubTaskReqFilter& f = request.filter();
  // An empty list renders as "(NULL)".
  KESTRUN_ASSIGN_OR_RETURN(query, orm::WhereIds(query, "id in (?)", f.has_ids(), f.ids(), orm::EmptyIds::kMatchNone));
  // Zone and next version become identifier literals written into the SQL text. They always follow
  // the identifier list, whatever their order in the request.
  if (f.has_zoneid()) query = query.Where(orm::IdEquals("zone_id", f.zoneid()));
  if (f.has_nextversion()) query = query.Where(orm::IdEquals("next_version", f.nextversion()));
  return query;
}

}  // namespace manage_task_map
