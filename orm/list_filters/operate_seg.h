// List filters of the records of cloud/operate_seg.proto: each turns the filter of
// a List request into conditions on the query handle; without a filter the
// handle comes back unchanged.
#ifndef KESTRUN_ORM_LIST_FILTERS_OPERATE_SEG_H_
#define KESTRUN_ORM_LIST_FILTERS_OPERATE_SEG_H_

#include "absl/status/statusor.h"
#include "cloud/operate_seg.pb.h"
#include "orm/query.h"

namespace manage_task_map {

absl::StatusOr<::kestrun::orm::Query> BeforeListSeg(const ListSegReq& request, const ::kestrun::orm::Context& ctx,
                                                    ::kestrun::orm::Query query);

absl::StatusOr<::kestrun::orm::Query> BeforeListSegPoiRelation(const ListSegPoiRelationReq& request,
                                                               const ::kestrun::orm::Context& ctx,
                                                               ::kestrun::orm::Query query);

}  // namespace manage_task_map

#endif  // KESTRUN_ORM_LIST_FILTERS_OPERATE_SEG_H_
