// Filters of message reminder listings. Message definitions and notification
// settings are listed without those marked deleted, with or without a filter.
// Each list filter turns the filter of a List request into conditions appended to
// the query, in a fixed order; it reads nothing but the filter.
#ifndef KESTRUN_ORM_LIST_FILTERS_OPERATE_MSG_REMIND_H_
#define KESTRUN_ORM_LIST_FILTERS_OPERATE_MSG_REMIND_H_

#include "absl/status/statusor.h"
#include "cloud/operate_msg_remind.pb.h"
#include "orm/query.h"

namespace manage_task_map {

absl::StatusOr<::kestrun::orm::Query> BeforeListSmsTemplate(const ListSmsTemplateReq& request,
                                                            const ::kestrun::orm::Context& ctx,
                                                            ::kestrun::orm::Query query);
absl::StatusOr<::kestrun::orm::Query> BeforeListMsgDefinition(const ListMsgDefinitionReq& request,
                                                              const ::kestrun::orm::Context& ctx,
                                                              ::kestrun::orm::Query query);
absl::StatusOr<::kestrun::orm::Query> BeforeListNotifyConfig(const ListNotifyConfigReq& request,
                                                             const ::kestrun::orm::Context& ctx,
                                                             ::kestrun::orm::Query query);
absl::StatusOr<::kestrun::orm::Query> BeforeListNotifyRecord(const ListNotifyRecordReq& request,
                                                             const ::kestrun::orm::Context& ctx,
                                                             ::kestrun::orm::Query query);

}  // namespace manage_task_map

#endif  // KESTRUN_ORM_LIST_FILTERS_OPERATE_MSG_REMIND_H_
