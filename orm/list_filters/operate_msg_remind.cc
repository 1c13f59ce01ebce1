/*
 * Turns the filters of SMS template, message definition, notification setting and notification
 * record List requests into conditions on the query. Template and record listings add nothing
 * without a filter. Definition and setting listings always end with deleted = 0. Strings filter
 * only when non-empty and are bound as values; numeric states go into the condition text.
 */
#include "orm/list_filters/operate_msg_remind.h"

#include "absl/strings/str_format.h"
#include "orm/notation.h"

namespace manage_task_map {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListSmsTemplate(const ListSmsTemplateReq& request, const orm::Context& ctx,
                                                 orm::Query query) {
  if (!request.has_filter()) return query;
  const ListSmsTemplateReqFilter& f = request.filter();
  if (f.has_customer_id()) query = query.Where(orm::IdEquals("customer_id", f.customer_id()));
  // An empty template id counts as unset, so this filter cannot select rows whose template id is
  // empty.
  if (!f.template_id().empty()) query = query.Where("template_id = ?", {f.template_id()});
  return query;
}

absl::StatusOr<orm::Query> BeforeListMsgDefinition(const ListMsgDefinitionReq& request, const orm::Context& ctx,
                                                   orm::Query query) {
  // The deleted condition comes after the customer one and is added even when the request has no
  // filter.
  if (request.has_filter() && request.filter().has_customer_id()) {
    query = query.Where(orm::IdEquals("customer_id", request.filter().customer_id()));
  }
  return query.Where("deleted = 0");
}

absl::StatusOr<orm::Query> BeforeListNotifyConfig(const ListNotifyConfigReq& request, const orm::Context& ctx,
                                                  orm::Query query) {
  if (request.has_filter()) {
    const ListNotifyConfigReqFilter& f = request.filter();
    if (f.has_customer_id()) query = query.Where(orm::IdEquals("customer_id", f.customer_id()));
    if (!f.device_id().empty()) query = query.Where("device_id = ?", {f.device_id()});
  }
  return query.Where("deleted = 0");
}

absl::StatusOr<orm::Query> BeforeListNotifyRecord(const ListNotifyRecordReq& request, const orm::Context& ctx,
                                                  orm::Query query) {
  if (!request.has_filter()) return query;
  const ListNotifyRecordReqFilter& f = request.filter();
  // No state stands for any: an unset one selects pending records.
  query = query.Where(absl::StrFormat("notified = %d", f.notified()));
  if (f.has_created_at_after()) query = query.Where("created_at > ?", {orm::TimeValue(f.created_at_after())});
  return query;
}

}  // namespace manage_task_map
