#include "orm/list_filters/operate_msg_remind.h"

#include <string>

#include "gtest/gtest.h"
#include "orm/hooks/hooks_testing.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::TimePoint;
using ::kestrun::orm::testing::ExpectConditions;
using ::kestrun::orm::testing::kIdA;
using ::kestrun::orm::testing::kIdB;
using ::kestrun::orm::testing::kLiteralA;
using ::kestrun::orm::testing::kLiteralB;
using std::string;

TEST(BeforeListSmsTemplate, AppendsConditionsInOrder) {
  ExpectConditions<ListSmsTemplateReq>(
      BeforeListSmsTemplate, {
                                 {"every field",
                                  string("filter { customer_id { uuid: ") + kIdA + R"( } template_id: "SMS_1" })",
                                  {{string("customer_id = ") + kLiteralA, {}}, {"template_id = ?", {string("SMS_1")}}}},
                                 {"no filter", "", {}},
                                 {"empty filter", "filter {}", {}},
                                 {"empty template adds nothing",
                                  string("filter { customer_id { uuid: ") + kIdB + " } }",
                                  {{string("customer_id = ") + kLiteralB, {}}}},
                             });
}

TEST(BeforeListMsgDefinition, AppendsConditionsInOrder) {
  ExpectConditions<ListMsgDefinitionReq>(BeforeListMsgDefinition,
                                         {
                                             {"every field",
                                              string("filter { customer_id { uuid: ") + kIdA + " } }",
                                              {{string("customer_id = ") + kLiteralA, {}}, {"deleted = 0", {}}}},
                                             // Deleted definitions are never listed, filter or not.
                                             {"no filter", "", {{"deleted = 0", {}}}},
                                             {"empty filter", "filter {}", {{"deleted = 0", {}}}},
                                         });
}

TEST(BeforeListNotifyConfig, AppendsConditionsInOrder) {
  ExpectConditions<ListNotifyConfigReq>(
      BeforeListNotifyConfig,
      {
          {"every field",
           string("filter { customer_id { uuid: ") + kIdB + R"( } device_id: "dev-7" })",
           {{string("customer_id = ") + kLiteralB, {}}, {"device_id = ?", {string("dev-7")}}, {"deleted = 0", {}}}},
          {"no filter", "", {{"deleted = 0", {}}}},
          {"empty filter", "filter {}", {{"deleted = 0", {}}}},
          {"device only", R"(filter { device_id: "x" })", {{"device_id = ?", {string("x")}}, {"deleted = 0", {}}}},
      });
}

TEST(BeforeListNotifyRecord, AppendsConditionsInOrder) {
  ExpectConditions<ListNotifyRecordReq>(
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
