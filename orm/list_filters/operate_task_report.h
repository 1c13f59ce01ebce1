// Filters of task report, sub-task report and sub-task trace listings.
// Each list filter turns the filter of a List request into conditions appended to
// the query, in a fixed order; it reads nothing but the filter.
#ifndef KESTRUN_ORM_LIST_FILTERS_OPERATE_TASK_REPORT_H_
#define KESTRUN_ORM_LIST_FILTERS_OPERATE_TASK_REPORT_H_

#include "absl/status/statusor.h"
#include "cloud/operate_task_report.pb.h"
#include "orm/query.h"

namespace manage_task_map {

absl::StatusOr<::kestrun::orm::Query> BeforeListTaskReport(const ListTaskReportReq& request,
                                                           const ::kestrun::orm::Context& ctx,
                                                           ::kestrun::orm::Query query);
absl::StatusOr<::kestrun::orm::Query> BeforeListSubTaskReport(const ListSubTaskReportReq& request,
                                                              const ::kestrun::orm::Context& ctx,
                                                              ::kestrun::orm::Query query);
absl::StatusOr<::kestrun::orm::Query> BeforeListSubTaskTrace(const ListSubTaskTraceReq& request,
                                                             const ::kestrun::orm::Context& ctx,
                                                             ::kestrun::orm::Query query);

}  // namespace manage_task_map

#endif  // KESTRUN_ORM_LIST_FILTERS_OPERATE_TASK_REPORT_H_
