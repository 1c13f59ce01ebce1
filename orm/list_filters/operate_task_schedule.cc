/*
 * Builds the conditions of a task schedule listing from its filter. Up to four identifier
 * equalities come in a fixed order, followed by a schedule type condition that every present
 * filter adds.
 */
#include "orm/list_filters/operate_task_schedule.h"

#include <cstdint>

#include "orm/notation.h"

namespace manage_task_map {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListTaskSchedule(const ListTaskScheduleReq& request, const orm::Context& ctx,
                                                  orm::Query query) {
  if (!request.has_filter()) return query;
  // Within a present filter the schedule type is always bound as int64, e.g. 0 when unset and 2
  // for ScheduleTypeUnknow. Only the absence of the whole filter leaves it out.
  const ListTaskScheduleReqFilter& f = request.filter();
  if (f.has_taskid()) query = query.Where(orm::IdEquals("task_id", f.taskid()));
  if (f.has_nextversion()) query = query.Where(orm::IdEquals("next_version", f.nextversion()));
  if (f.has_robotid()) query = query.Where(orm::IdEquals("robot_id", f.robotid()));
  if (f.has_customerid()) query = query.Where(orm::IdEquals("customer_id", f.customerid()));
  // No schedule type stands for any: an unset one selects immediate schedules.
  return query.Where("schedule_type = ?", {static_cast<int64_t>(f.scheduletype())});
}

}  // namespace manage_task_map
