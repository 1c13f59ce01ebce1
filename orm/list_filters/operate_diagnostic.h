// Filters of diagnostic event listings.
// Each list filter turns the filter of a List request into conditions appended to
// the query, in a fixed order; it reads nothing but the filter.
#ifndef KESTRUN_ORM_LIST_FILTERS_OPERATE_DIAGNOSTIC_H_
#define KESTRUN_ORM_LIST_FILTERS_OPERATE_DIAGNOSTIC_H_

#include "absl/status/statusor.h"
#include "cloud/operate_diagnostic.pb.h"
#include "orm/query.h"

namespace manage_task_map {

absl::StatusOr<::kestrun::orm::Query> BeforeListDiagEventInfo(const ListDiagEventInfoReq& request,
                                                              const ::kestrun::orm::Context& ctx,
                                                              ::kestrun::orm::Query query);
absl::StatusOr<::kestrun::orm::Query> BeforeListLastDiagEventTime(const ListLastDiagEventTimeReq& request,
                                                                  const ::kestrun::orm::Context& ctx,
                                                                  ::kestrun::orm::Query query);

}  // namespace manage_task_map

#endif  // KESTRUN_ORM_LIST_FILTERS_OPERATE_DIAGNOSTIC_H_
