#include "orm/list_filters/operate_daily_report.h"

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

TEST(BeforeListDailyReport, AppendsConditionsInOrder) {
  ExpectConditions<ListDailyReportReq>(
      BeforeListDailyReport,
      {
          {"every field",
           string("filter { customer_id { uuid: ") + kIdA +
               " } start_time { seconds: -5 nanos: 1 } finish_time { seconds: 86400 nanos: 999999999 } }",
           {{string("customer_id = ") + kLiteralA, {}},
            {"start_time > ? AND start_time < ?", {TimePoint{-5, 1}, TimePoint{86400, 999999999}}}}},
          {"no filter", "", {}},
          {"empty filter", "filter {}", {}},
          {"start alone", "filter { start_time { seconds: 1 } }", {}},
          {"finish alone", "filter { finish_time { seconds: 1 } }", {}},
      });
}

TEST(BeforeListRobotDailyReport, AppendsConditionsInOrder) {
  // The daily report's condition comes first, against the filter's field order.
  ExpectConditions<ListRobotDailyReportReq>(
      BeforeListRobotDailyReport,
      {
          {"every field",
           string("filter { robot_id { uuid: ") + kIdA + " } daily_report_id { uuid: " + kIdB + " } }",
           {{string("daily_report_id = ") + kLiteralB, {}}, {string("robot_id = ") + kLiteralA, {}}}},
          {"no filter", "", {}},
          {"empty filter", "filter {}", {}},
          {"robot only",
           string("filter { robot_id { uuid: ") + kIdB + " } }",
           {{string("robot_id = ") + kLiteralB, {}}}},
      });
}

}  // namespace
}  // namespace manage_task_map
