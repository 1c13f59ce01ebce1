/*
 * Checks the message reminder list filters, including the deleted = 0 condition that definition
 * and notification setting listings end with.
 */
#include "orm/list_filters/operate_msg_remind.h"

#include <gtest/gtest.h>

#include <string>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::TimePoint;
using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::IdLit;
using std::string;

TEST(MsgRemindFilters, SmsTemplate) {
  ExpectFilterCases<ListSmsTemplateReq>(
      BeforeListSmsTemplate,
      {
          {"every field",
           R"(filter { customer_id @1 template_id: "SMS_1" })",
           {{"customer_id = " + IdLit(1), {}}, {"template_id = ?", {string("SMS_1")}}}},
          {"no filter", "", {}},
          {"empty filter", "filter {}", {}},
          {"empty template adds nothing", "filter { customer_id @2 }", {{"customer_id = " + IdLit(2), {}}}},
      });
}

TEST(MsgRemindFilters, MsgDefinition) {
  // The every-field case shows the deleted condition added after the customer one.
  ExpectFilterCases<ListMsgDefinitionReq>(
      BeforeListMsgDefinition,
      {
          {"every field", "filter { customer_id @1 }", {{"customer_id = " + IdLit(1), {}}, {"deleted = 0", {}}}},
          // Deleted definitions are never listed, filter or not.
          {"no filter", "", {{"deleted = 0", {}}}},
          {"empty filter", "filter {}", {{"deleted = 0", {}}}},
      });
}

TEST(MsgRemindFilters, NotifyConfig) {
  // Device ids are plain strings bound as values, while customer ids go into the condition text
  // through IdLit.
  ExpectFilterCases<ListNotifyConfigReq>(
      BeforeListNotifyConfig,
      {
          {"every field",
           R"(filter { customer_id @2 device_id: "dev-7" })",
           {{"customer_id = " + IdLit(2), {}}, {"device_id = ?", {string("dev-7")}}, {"deleted = 0", {}}}},
          {"no filter", "", {{"deleted = 0", {}}}},
          {"empty filter", "filter {}", {{"deleted = 0", {}}}},
          {"device only", R"(filter { device_id: "x" })", {{"device_id = ?", {string("x")}}, {"deleted = 0", {}}}},
      });
}

TEST(MsgRemindFilters, NotifyRecord) {
  // NOTIFIED_STATUS_VOICE_SMS renders as 2. The creation bound is exclusive and carries whole
  // seconds with zero nanos.
  ExpectFilterCases<ListNotifyRecordReq>(
      BeforeListNotifyRecord,
      {
          {"every field",
           "filter { notified: NOTIFIED_STATUS_VOICE_SMS created_at_after { seconds: 1700000000 } }",
           {{"notified = 2", {}}, {"created_at > ?", {TimePoint{1700000000, 0}}}}},
          // Without a filter nothing is filtered; with one, an unset state selects pending records.
          {"no filter", "", {}},
          {"empty filter selects pending records", "filter {}", {{"notified = 0", {}}}},
      });
}

}  // namespace
}  // namespace manage_task_map
