// List filters of the records of cloud/operate_config_file.proto: each turns the filter of
// a List request into conditions on the query handle; without a filter the
// handle comes back unchanged.
#ifndef KESTRUN_ORM_LIST_FILTERS_OPERATE_CONFIG_FILE_H_
#define KESTRUN_ORM_LIST_FILTERS_OPERATE_CONFIG_FILE_H_

#include "absl/status/statusor.h"
#include "cloud/operate_config_file.pb.h"
#include "orm/query.h"

namespace manage_task_map {

absl::StatusOr<::kestrun::orm::Query> BeforeListConfig(const ListConfigReq& request, const ::kestrun::orm::Context& ctx,
                                                       ::kestrun::orm::Query query);

absl::StatusOr<::kestrun::orm::Query> BeforeListConfigGroup(const ListConfigGroupReq& request,
                                                            const ::kestrun::orm::Context& ctx,
                                                            ::kestrun::orm::Query query);

absl::StatusOr<::kestrun::orm::Query> BeforeListGroupConfigRelation(const ListGroupConfigRelationReq& request,
                                                                    const ::kestrun::orm::Context& ctx,
                                                                    ::kestrun::orm::Query query);

absl::StatusOr<::kestrun::orm::Query> BeforeListRobotGroupRelation(const ListRobotGroupRelationReq& request,
                                                                   const ::kestrun::orm::Context& ctx,
                                                                   ::kestrun::orm::Query query);

}  // namespace manage_task_map

#endif  // KESTRUN_ORM_LIST_FILTERS_OPERATE_CONFIG_FILE_H_
