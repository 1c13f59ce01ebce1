/*
 * Turns the filters of daily report and robot daily report List requests into conditions appended
 * to the query. A request without a filter leaves the query as it came. Each present field adds
 * one condition, in the order the code checks them, and neither function returns an error.
 */
#include "orm/list_filters/operate_daily_report.h"

#include "orm/notation.h"

namespace manage_task_map {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListDailyReport(const ListDailyReportReq& request, const orm::Context& ctx,
                                                 orm::Query query) {
  if (!request.has_filter()) return query;
  const ListDailyReportReqFilter& f = request.filter();
  if (f.has_customer_id()) query = query.Where(orm::IdEquals("customer_id", f.customer_id()));
  // Both bounds exclusive, both on the start of the day's work.
  if (f.has_start_time() && f.has_finish_time()) {
    query = query.Where("start_time > ? AND start_time < ?",
                        {orm::TimeValue(f.start_time()), orm::TimeValue(f.finish_time())});
  }
  return query;
}

absl::StatusOr<orm::Query> BeforeListRobotDailyReport(const ListRobotDailyReportReq& request, const orm::Context& ctx,
                                                      orm::Query query) {
  if (!request.has_filter()) return query;
  const ListRobotDailyReportReqFilter& f = request.filter();
  // The daily report condition is added before the robot's, whatever order the filter text gives
  // them in.
  if (f.has_daily_report_id()) query = query.Where(orm::IdEquals("daily_report_id", f.daily_report_id()));
  if (f.has_robot_id()) query = query.Where(orm::IdEquals("robot_id", f.robot_id()));
  return query;
}

}  // namespace manage_task_map
