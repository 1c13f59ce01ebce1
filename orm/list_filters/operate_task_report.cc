#include "orm/list_filters/operate_task_report.h"

#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::EmptyIds;
using ::kestrun::orm::IdEquals;
using ::kestrun::orm::Query;
using ::kestrun::orm::TimeValue;
using ::kestrun::orm::WhereIds;

absl::StatusOr<Query> BeforeListTaskReport(const ListTaskReportReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListTaskReportReqFilter& f = request.filter();
  if (f.has_customer_id()) query = query.Where(IdEquals("customer_id", f.customer_id()));
  if (f.has_task_schedule_id()) query = query.Where(IdEquals("task_schedule_id", f.task_schedule_id()));
  // Both bounds exclusive, both on the start of the run; one bound alone
  // does not filter.
  if (f.has_start_time() && f.has_finish_time()) {
    query = query.Where("start_time > ? AND start_time < ?", {TimeValue(f.start_time()), TimeValue(f.finish_time())});
  }
  if (f.has_device_id()) query = query.Where(IdEquals("device_id", f.device_id()));
  return WhereIds(query, "device_id IN ?", f.has_device_ids(), f.device_ids(), EmptyIds::kSkip);
}

absl::StatusOr<Query> BeforeListSubTaskReport(const ListSubTaskReportReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListSubTaskReportReqFilter& f = request.filter();
  if (f.has_task_report_id()) query = query.Where(IdEquals("task_report_id", f.task_report_id()));
  if (f.has_sub_task_id()) query = query.Where(IdEquals("sub_task_id", f.sub_task_id()));
  return query;
}

absl::StatusOr<Query> BeforeListSubTaskTrace(const ListSubTaskTraceReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListSubTaskTraceReqFilter& f = request.filter();
  if (f.has_sub_task_report_id()) query = query.Where(IdEquals("sub_task_report_id", f.sub_task_report_id()));
  return query;
}

}  // namespace manage_task_map
