#include "orm/list_filters/operate_task_report.h"

#include "absl/strings/str_format.h"
#include "orm/hooks/conditions.h"
#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::hooks::IdEquals;
using ::kestrun::orm::TimeValue;

absl::StatusOr<::kestrun::orm::Query> BeforeListTaskReport(const ListTaskReportReq& request,
                                                           const ::kestrun::orm::Context& ctx,
                                                           ::kestrun::orm::Query query) {
  if (!request.has_filter()) return query;
  const ListTaskReportReqFilter& f = request.filter();
  if (f.has_customer_id()) query = query.Where(IdEquals("customer_id", f.customer_id()));
  if (f.has_task_schedule_id()) {
    query = query.Where(IdEquals("task_schedule_id", f.task_schedule_id()));
  }
  // Both bounds exclusive, both on the start of the run; one bound alone
  // does not filter.
  if (f.has_start_time() && f.has_finish_time()) {
    query = query.Where("start_time > ? AND start_time < ?", {TimeValue(f.start_time()), TimeValue(f.finish_time())});
  }
  if (f.has_device_id()) query = query.Where(IdEquals("device_id", f.device_id()));
  if (f.device_ids().uuids_size() > 0) {
    query = query.Where("device_id IN ?", {::kestrun::orm::IdList(f.device_ids().uuids())});
  }
  return query;
}

absl::StatusOr<::kestrun::orm::Query> BeforeListSubTaskReport(const ListSubTaskReportReq& request,
                                                              const ::kestrun::orm::Context& ctx,
                                                              ::kestrun::orm::Query query) {
  if (!request.has_filter()) return query;
  const ListSubTaskReportReqFilter& f = request.filter();
  if (f.has_task_report_id()) {
    query = query.Where(IdEquals("task_report_id", f.task_report_id()));
  }
  if (f.has_sub_task_id()) query = query.Where(IdEquals("sub_task_id", f.sub_task_id()));
  return query;
}

absl::StatusOr<::kestrun::orm::Query> BeforeListSubTaskTrace(const ListSubTaskTraceReq& request,
                                                             const ::kestrun::orm::Context& ctx,
                                                             ::kestrun::orm::Query query) {
  if (!request.has_filter()) return query;
  const ListSubTaskTraceReqFilter& f = request.filter();
  if (f.has_sub_task_report_id()) {
    query = query.Where(IdEquals("sub_task_report_id", f.sub_task_report_id()));
  }
  return query;
}

}  // namespace manage_task_map
