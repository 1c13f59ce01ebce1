/*
 * Checks the config file filters against requests in text form, including which filter fields they
 * ignore and the order their conditions come in.
 */
#include "orm/list_filters/operate_config_file.h"

#include <gtest/gtest.h>

#include <string>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::IdLit;
using ::kestrun::orm::testing::Ids;

TEST(ConfigFileFilters, Config) {
  // Pattern wraps the search in % on each side and leaves a % or _ inside as it is: "50%_off"
  // becomes "%50%_off%", so both still act as LIKE wildcards.
  const std::string p = "%50%_off%";
  ExpectFilterCases<ListConfigReq>(
      BeforeListConfig,
      {
          {"no filter", "", {}},
          {"empty filter", "filter {}", {}},
          {"present but empty ids match nothing", "filter { ids {} }", {{"id IN ?", {Ids({})}}}},
          {"ids, customer, next version, then the search",
           R"(filter { FuzzySearch: "50%_off" CustomerId @3 NextVersion @14 ids { uuids @1 } })",
           {{"id IN ?", {Ids({1})}},
            {"customer_id = " + IdLit(3), {}},
            {"next_version = " + IdLit(14), {}},
            {"file_name LIKE ? OR description LIKE ? OR real_config_name LIKE ?", {p, p, p}}}},
          {"service and real names are not read", R"(filter { ServiceName: "s" RealConfigName: "r" })", {}},
      });
}

TEST(ConfigFileFilters, ConfigGroup) {
  ExpectFilterCases<ListConfigGroupReq>(
      BeforeListConfigGroup, {
                                 {"no filter", "", {}},
                                 {"empty filter", "filter {}", {}},
                                 {"present but empty ids match nothing", "filter { ids {} }", {{"id IN ?", {Ids({})}}}},
                                 {"ids, customer, then the search",
                                  R"(filter { FuzzySearch: "night" CustomerId @3 ids { uuids @1 uuids @2 } })",
                                  {{"id IN ?", {Ids({1, 2})}},
                                   {"customer_id = " + IdLit(3), {}},
                                   {"group_name LIKE ?", {std::string("%night%")}}}},
                             });
}

TEST(ConfigFileFilters, GroupConfigRelation) {
  ExpectFilterCases<ListGroupConfigRelationReq>(
      BeforeListGroupConfigRelation,
      {
          {"no filter", "", {}},
          {"empty filter still hides deleted rows", "filter {}", {{"deleted_at IS NULL", {}}}},
          {"ids, config, group, deletion mark",
           "filter { GroupId @7 ConfigId @6 ids {} }",
           {{"id IN ?", {Ids({})}},
            {"config_id = " + IdLit(6), {}},
            {"group_id = " + IdLit(7), {}},
            {"deleted_at IS NULL", {}}}},
      });
}

TEST(ConfigFileFilters, RobotGroupRelation) {
  ExpectFilterCases<ListRobotGroupRelationReq>(
      BeforeListRobotGroupRelation,
      {
          {"no filter", "", {}},
          {"ids are not read", "filter { ids { uuids @1 } }", {{"deleted_at IS NULL", {}}}},
          {"robot, group, deletion mark",
           "filter { GroupId @7 RobotId @18 }",
           {{"robot_id = " + IdLit(18), {}}, {"group_id = " + IdLit(7), {}}, {"deleted_at IS NULL", {}}}},
      });
}

}  // namespace
}  // namespace manage_task_map
