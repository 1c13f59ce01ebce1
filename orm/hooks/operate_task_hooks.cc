/*
 * Narrows the task and sub-task-relation List queries by their filters, appending one condition
 * per set field in a fixed order. Identifiers are inlined as hexadecimal literals and the name
 * search is bound as a pattern. Without a filter, each returns the query unchanged.
 */
#include "orm/hooks/operate_task_hooks.h"

#include "absl/strings/str_format.h"
#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::IdLiteral;

absl::StatusOr<::kestrun::orm::Query> BeforeListTask(const ListTaskReq& request, const ::kestrun::orm::Context& ctx,
                                                     ::kestrun::orm::Query query) {
  if (!request.has_filter()) return query;
  const ListTaskReqFilter& f = request.filter();
  if (f.has_customerid()) query = query.Where(absl::StrFormat("customer_id = %s", IdLiteral(f.customerid())));
  if (f.has_nextversion()) query = query.Where(absl::StrFormat("next_version = %s", IdLiteral(f.nextversion())));
  if (f.has_robotid()) query = query.Where(absl::StrFormat("robot_id = %s", IdLiteral(f.robotid())));
  // ScheduleTypeUnknow stands for any schedule type; an unset one selects
  // immediate tasks.
  if (f.scheduletype() != ScheduleTypeUnknow) {
    query = query.Where(absl::StrFormat("schedule_type = %d", f.scheduletype()));
  }
  // The name goes through Pattern and is bound to the placeholder rather than written into the
  // condition text.
  if (!f.name().empty()) query = query.Where("name LIKE ? ", {::kestrun::orm::Pattern(f.name())});
  // Any value other than AllTask is written into the text as its number.
  if (f.isdisabled() != AllTask) query = query.Where(absl::StrFormat("is_disabled = %d", f.isdisabled()));
  return query;
}

absl::StatusOr<::kestrun::orm::Query> BeforeListSubTaskRelation(const ListSubTaskRelationReq& request,
                                                                const ::kestrun::orm::Context& ctx,
                                                                ::kestrun::orm::Query query) {
  if (!request.has_filter()) return query;
  const ListSubTaskRelationReqFilter& f = request.filter();
  if (f.has_task_id()) query = query.Where(absl::StrFormat("task_id = %s", IdLiteral(f.task_id())));
  if (f.has_sub_task_id()) query = query.Where(absl::StrFormat("sub_task_id = %s", IdLiteral(f.sub_task_id())));
  // Once a filter is present, the deletion condition is always appended last: isdeleted true keeps
  // only rows with deleted_at set, and false keeps only rows without it.
  return query.Where(f.isdeleted() ? "NOT (deleted_at IS NULL)" : "deleted_at IS NULL");
}

}  // namespace manage_task_map
