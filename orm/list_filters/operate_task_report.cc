/*
 * Builds query conditions for task report, sub-task report and sub-task trace listings from their
 * request filters. Each function returns the query unchanged when the filter is absent. Otherwise
 * it appends equality conditions in a fixed order, and task reports may add a time range and a
 * device list.
 */
#include "orm/list_filters/operate_task_report.h"

#include "orm/notation.h"

namespace manage_task_map {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListTaskReport(const ListTaskReportReq& request, const orm::Context& ctx,
                                                orm::Query query) {
  if (!request.has_filter()) return query;
  const ListTaskReportReqFilter& f = request.filter();
  if (f.has_customer_id()) query = query.Where(orm::IdEquals("customer_id", f.customer_id()));
  if (f.has_task_schedule_id()) query = query.Where(orm::IdEquals("task_schedule_id", f.task_schedule_id()));
  // Both bounds exclusive, both on the start of the run; one bound alone
  // does not filter.
  if (f.has_start_time() && f.has_finish_time()) {
    // The times are bound, not inlined. A start of 100 s plus 5 ns and a finish of 200 s bind two
    // time points, and equal bounds give a range no row can satisfy.
    query = query.Where("start_time > ? AND start_time < ?",
                        {orm::TimeValue(f.start_time()), orm::TimeValue(f.finish_time())});
  }
  if (f.has_device_id()) query = query.Where(orm::IdEquals("device_id", f.device_id()));
  // With kSkip, a present but empty device list adds nothing. A non-empty one is ANDed with any
  // single device_id equality above.
  return orm::WhereIds(query, "device_id IN ?", f.has_device_ids(), f.device_ids(), orm::EmptyIds::kSkip);
}

absl::StatusOr<orm::Query> BeforeListSubTaskReport(const ListSubTaskReportReq& request, const orm::Context& ctx,
                                                   orm::Query query) {
  if (!request.has_filter()) return query;
  const ListSubTaskReportReqFilter& f = request.filter();
  if (f.has_task_report_id()) query = query.Where(orm::IdEquals("task_report_id", f.task_report_id()));
  if (f.has_sub_task_id()) query = query.Where(orm::IdEquals("sub_task_id", f.sub_task_id()));
  return query;
}

absl::StatusOr<orm::Query> BeforeListSubTaskTrace(const ListSubTaskTraceReq& request, const orm::Context& ctx,
                                                  orm::Query query) {
  if (!request.has_filter()) return query;
  const ListSubTaskTraceReqFilter& f = request.filter();
  // Only the report identifier filters; other filter fields, such as the timestamp, are not read.
  if (f.has_sub_task_report_id()) query = query.Where(orm::IdEquals("sub_task_report_id", f.sub_task_report_id()));
  return query;
}

}  // namespace manage_task_map
