#include "orm/list_filters/operate_config_file.h"

#include <string>

#include "absl/status/status.h"
#include "orm/hooks/conditions.h"
#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::Query;
namespace hooks = ::kestrun::orm::hooks;
using ::kestrun::orm::IdList;
using ::kestrun::orm::Pattern;

absl::StatusOr<Query> BeforeListConfig(const ListConfigReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListConfigReqFilter& f = request.filter();
  // A present but empty list matches no row.
  if (f.has_ids()) query = query.Where("id IN ?", {IdList(f.ids().uuids())});
  if (f.has_customerid()) query = query.Where(hooks::IdEquals("customer_id", f.customerid()));
  if (f.has_nextversion()) query = query.Where(hooks::IdEquals("next_version", f.nextversion()));
  if (!f.fuzzysearch().empty()) {
    const std::string pattern = Pattern(f.fuzzysearch());
    query =
        query.Where("file_name LIKE ? OR description LIKE ? OR real_config_name LIKE ?", {pattern, pattern, pattern});
  }
  return query;
}

absl::StatusOr<Query> BeforeListConfigGroup(const ListConfigGroupReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListConfigGroupReqFilter& f = request.filter();
  if (f.has_ids()) query = query.Where("id IN ?", {IdList(f.ids().uuids())});
  if (f.has_customerid()) query = query.Where(hooks::IdEquals("customer_id", f.customerid()));
  if (!f.fuzzysearch().empty()) query = query.Where("group_name LIKE ?", {Pattern(f.fuzzysearch())});
  return query;
}

absl::StatusOr<Query> BeforeListGroupConfigRelation(const ListGroupConfigRelationReq& request, const Context& ctx,
                                                    Query query) {
  if (!request.has_filter()) return query;
  const ListGroupConfigRelationReqFilter& f = request.filter();
  if (f.has_ids()) query = query.Where("id IN ?", {IdList(f.ids().uuids())});
  if (f.has_configid()) query = query.Where(hooks::IdEquals("config_id", f.configid()));
  if (f.has_groupid()) query = query.Where(hooks::IdEquals("group_id", f.groupid()));
  return query.Where(hooks::kNotDeleted);
}

absl::StatusOr<Query> BeforeListRobotGroupRelation(const ListRobotGroupRelationReq& request, const Context& ctx,
                                                   Query query) {
  if (!request.has_filter()) return query;
  const ListRobotGroupRelationReqFilter& f = request.filter();
  if (f.has_robotid()) query = query.Where(hooks::IdEquals("robot_id", f.robotid()));
  if (f.has_groupid()) query = query.Where(hooks::IdEquals("group_id", f.groupid()));
  return query.Where(hooks::kNotDeleted);
}

}  // namespace manage_task_map
