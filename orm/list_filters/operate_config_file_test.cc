#include "orm/list_filters/operate_config_file.h"

#include <gtest/gtest.h>

#include <string>

#include "orm/hooks/hook_test_util.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::hooks::testing::ExpectHookCases;
using ::kestrun::orm::hooks::testing::IdLit;
using ::kestrun::orm::hooks::testing::Ids;

TEST(ConfigHooks, Config) {
  const std::string p = "%50%_off%";
  ExpectHookCases<ListConfigReq>(
      BeforeListConfig,
      {
          {"no filter", "", {}, ""},
          {"empty filter", "filter {}", {}, ""},
          {"present but empty ids match nothing", "filter { ids {} }", {{"id IN ?", {Ids("")}}}, ""},
          {"ids, customer, next version, then the search",
           R"(filter { FuzzySearch: "50%_off" CustomerId { uuid: "CCCCCCCCCCCCCCCC" }
                       NextVersion { uuid: "NNNNNNNNNNNNNNNN" } ids { uuids { uuid: "AAAAAAAAAAAAAAAA" } } })",
           {{"id IN ?", {Ids("A")}},
            {"customer_id = " + IdLit('C'), {}},
            {"next_version = " + IdLit('N'), {}},
            {"file_name LIKE ? OR description LIKE ? OR real_config_name LIKE ?", {p, p, p}}},
           ""},
          {"service and real names are not read", R"(filter { ServiceName: "s" RealConfigName: "r" })", {}, ""},
      });
}

TEST(ConfigHooks, ConfigGroup) {
  ExpectHookCases<ListConfigGroupReq>(
      BeforeListConfigGroup,
      {
          {"no filter", "", {}, ""},
          {"empty filter", "filter {}", {}, ""},
          {"present but empty ids match nothing", "filter { ids {} }", {{"id IN ?", {Ids("")}}}, ""},
          {"ids, customer, then the search",
           R"(filter { FuzzySearch: "night" CustomerId { uuid: "CCCCCCCCCCCCCCCC" }
                       ids { uuids { uuid: "AAAAAAAAAAAAAAAA" } uuids { uuid: "BBBBBBBBBBBBBBBB" } } })",
           {{"id IN ?", {Ids("AB")}},
            {"customer_id = " + IdLit('C'), {}},
            {"group_name LIKE ?", {std::string("%night%")}}},
           ""},
      });
}

TEST(ConfigHooks, GroupConfigRelation) {
  ExpectHookCases<ListGroupConfigRelationReq>(
      BeforeListGroupConfigRelation,
      {
          {"no filter", "", {}, ""},
          {"empty filter still hides deleted rows", "filter {}", {{"deleted_at IS NULL", {}}}, ""},
          {"ids, config, group, deletion mark",
           R"(filter { GroupId { uuid: "GGGGGGGGGGGGGGGG" } ConfigId { uuid: "FFFFFFFFFFFFFFFF" } ids {} })",
           {{"id IN ?", {Ids("")}},
            {"config_id = " + IdLit('F'), {}},
            {"group_id = " + IdLit('G'), {}},
            {"deleted_at IS NULL", {}}},
           ""},
      });
}

TEST(ConfigHooks, RobotGroupRelation) {
  ExpectHookCases<ListRobotGroupRelationReq>(
      BeforeListRobotGroupRelation,
      {
          {"no filter", "", {}, ""},
          {"ids are not read",
           R"(filter { ids { uuids { uuid: "AAAAAAAAAAAAAAAA" } } })",
           {{"deleted_at IS NULL", {}}},
           ""},
          {"robot, group, deletion mark",
           R"(filter { GroupId { uuid: "GGGGGGGGGGGGGGGG" } RobotId { uuid: "RRRRRRRRRRRRRRRR" } })",
           {{"robot_id = " + IdLit('R'), {}}, {"group_id = " + IdLit('G'), {}}, {"deleted_at IS NULL", {}}},
           ""},
      });
}

}  // namespace
}  // namespace manage_task_map
