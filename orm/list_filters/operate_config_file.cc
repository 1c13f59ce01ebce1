#include "orm/list_filters/operate_config_file.h"

#include <string>

#include "orm/notation.h"
#include "robot_libs/base/status_macros.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::EmptyIds;
using ::kestrun::orm::IdEquals;
using ::kestrun::orm::kNotDeleted;
using ::kestrun::orm::Pattern;
using ::kestrun::orm::Query;
using ::kestrun::orm::WhereIds;

absl::StatusOr<Query> BeforeListConfig(const ListConfigReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListConfigReqFilter& f = request.filter();
  KESTRUN_ASSIGN_OR_RETURN(query, WhereIds(query, "id IN ?", f.has_ids(), f.ids(), EmptyIds::kMatchNone));
  if (f.has_customerid()) query = query.Where(IdEquals("customer_id", f.customerid()));
  if (f.has_nextversion()) query = query.Where(IdEquals("next_version", f.nextversion()));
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
  KESTRUN_ASSIGN_OR_RETURN(query, WhereIds(query, "id IN ?", f.has_ids(), f.ids(), EmptyIds::kMatchNone));
  if (f.has_customerid()) query = query.Where(IdEquals("customer_id", f.customerid()));
  if (!f.fuzzysearch().empty()) query = query.Where("group_name LIKE ?", {Pattern(f.fuzzysearch())});
  return query;
}

absl::StatusOr<Query> BeforeListGroupConfigRelation(const ListGroupConfigRelationReq& request, const Context& ctx,
                                                    Query query) {
  if (!request.has_filter()) return query;
  const ListGroupConfigRelationReqFilter& f = request.filter();
  KESTRUN_ASSIGN_OR_RETURN(query, WhereIds(query, "id IN ?", f.has_ids(), f.ids(), EmptyIds::kMatchNone));
  if (f.has_configid()) query = query.Where(IdEquals("config_id", f.configid()));
  if (f.has_groupid()) query = query.Where(IdEquals("group_id", f.groupid()));
  return query.Where(kNotDeleted);
}

absl::StatusOr<Query> BeforeListRobotGroupRelation(const ListRobotGroupRelationReq& request, const Context& ctx,
                                                   Query query) {
  if (!request.has_filter()) return query;
  const ListRobotGroupRelationReqFilter& f = request.filter();
  if (f.has_robotid()) query = query.Where(IdEquals("robot_id", f.robotid()));
  if (f.has_groupid()) query = query.Where(IdEquals("group_id", f.groupid()));
  return query.Where(kNotDeleted);
}

}  // namespace manage_task_map
