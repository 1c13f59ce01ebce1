/*
 * Narrows a task-schedule List query: each set identifier among task, next version, robot and
 * customer adds an equality on a hexadecimal literal, in that order, before the schedule type
 * condition.
 */
#include "orm/hooks/operate_task_schedule_hooks.h"

#include <cstdint>

#include "absl/strings/str_format.h"
#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::IdLiteral;

absl::StatusOr<::kestrun::orm::Query> BeforeListTaskSchedule(const ListTaskScheduleReq& request,
                                                             const ::kestrun::orm::Context& ctx,
                                                             ::kestrun::orm::Query query) {
  // Only a missing filter skips the schedule-type condition below. Any present filter appends it,
  // even one with no schedule type set, in which case the enum's zero value is bound; the value is
  // bound as int64_t, not inlined.
  if (!request.has_filter()) return query;
  const ListTaskScheduleReqFilter& f = request.filter();
  if (f.has_taskid()) query = query.Where(absl::StrFormat("task_id = %s", IdLiteral(f.taskid())));
  if (f.has_nextversion()) query = query.Where(absl::StrFormat("next_version = %s", IdLiteral(f.nextversion())));
  if (f.has_robotid()) query = query.Where(absl::StrFormat("robot_id = %s", IdLiteral(f.robotid())));
  if (f.has_customerid()) query = query.Where(absl::StrFormat("customer_id = %s", IdLiteral(f.customerid())));
  // No schedule type stands for any: an unset one selects immediate schedules.
  return query.Where("schedule_type = ?", {static_cast<int64_t>(f.scheduletype())});
}

}  // namespace manage_task_map
