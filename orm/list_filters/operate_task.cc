/*
 * Builds the conditions of task and sub-task relation listings from their request filters. Each
 * condition is appended in a fixed order, and the query comes back unchanged when no filter is
 * present.
 */
#include "orm/list_filters/operate_task.h"

#include "absl/strings/str_format.h"
#include "orm/notation.h"

namespace manage_task_map {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListTask(const ListTaskReq& request, const orm::Context& ctx, orm::Query query) {
  if (!request.has_filter()) return query;
  const ListTaskReqFilter& f = request.filter();
  if (f.has_customerid()) query = query.Where(orm::IdEquals("customer_id", f.customerid()));
  if (f.has_nextversion()) query = query.Where(orm::IdEquals("next_version", f.nextversion()));
  if (f.has_robotid()) query = query.Where(orm::IdEquals("robot_id", f.robotid()));
  // ScheduleTypeUnknow stands for any schedule type; an unset one selects
  // immediate tasks.
  if (f.scheduletype() != ScheduleTypeUnknow) {
    // The enum is written into the SQL text as a number with nothing bound, so ScheduleTypeNormal
    // gives "schedule_type = 1".
    query = query.Where(absl::StrFormat("schedule_type = %d", f.scheduletype()));
  }
  // The name matches as a substring: Pattern wraps it in % signs, so "lobby" binds "%lobby%". Any
  // % or _ inside it stays a wildcard.
  if (!f.name().empty()) query = query.Where("name LIKE ? ", {orm::Pattern(f.name())});
  // AllTask selects both states; other values are inlined, e.g. Disabled gives 1 and Able gives 2.
  if (f.isdisabled() != AllTask) query = query.Where(absl::StrFormat("is_disabled = %d", f.isdisabled()));
  return query;
}

absl::StatusOr<orm::Query> BeforeListSubTaskRelation(const ListSubTaskRelationReq& request, const orm::Context& ctx,
                                                     orm::Query query) {
  if (!request.has_filter()) return query;
  const ListSubTaskRelationReqFilter& f = request.filter();
  if (f.has_task_id()) query = query.Where(orm::IdEquals("task_id", f.task_id()));
  if (f.has_sub_task_id()) query = query.Where(orm::IdEquals("sub_task_id", f.sub_task_id()));
  // WhereDeleted always adds one condition: deleted_at IS NULL, or its negation when isdeleted is
  // true.
  return orm::WhereDeleted(query, f.isdeleted());
}

}  // namespace manage_task_map
