/*
 * Checks the daily report list filters against tables of cases. Each case is a filter in protobuf
 * text form and the conditions, with bound values, that it must append, in order.
 */
#include "orm/list_filters/operate_daily_report.h"

#include <gtest/gtest.h>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::TimePoint;
using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::IdLit;

TEST(DailyReportFilters, DailyReport) {
  // Times pass through unchanged, including negative seconds and the largest nanos. A filter with
  // only one end of the range adds nothing, as do an absent filter and an empty one.
  ExpectFilterCases<ListDailyReportReq>(
      BeforeListDailyReport,
      {
          {"every field",
           "filter { customer_id @1 start_time { seconds: -5 nanos: 1 } "
           "finish_time { seconds: 86400 nanos: 999999999 } }",
           {{"customer_id = " + IdLit(1), {}},
            {"start_time > ? AND start_time < ?", {TimePoint{-5, 1}, TimePoint{86400, 999999999}}}}},
          {"no filter", "", {}},
          {"empty filter", "filter {}", {}},
          {"start alone", "filter { start_time { seconds: 1 } }", {}},
          {"finish alone", "filter { finish_time { seconds: 1 } }", {}},
      });
}

// Giving only the robot id adds only the robot condition; giving no filter or an empty one adds
// nothing.
TEST(DailyReportFilters, RobotDailyReport) {
  // The daily report's condition comes first, against the filter's field order.
  ExpectFilterCases<ListRobotDailyReportReq>(
      BeforeListRobotDailyReport, {
                                      {"every field",
                                       "filter { robot_id @1 daily_report_id @2 }",
                                       {{"daily_report_id = " + IdLit(2), {}}, {"robot_id = " + IdLit(1), {}}}},
                                      {"no filter", "", {}},
                                      {"empty filter", "filter {}", {}},
                                      {"robot only", "filter { robot_id @2 }", {{"robot_id = " + IdLit(2), {}}}},
                                  });
}

}  // namespace
}  // namespace manage_task_map
