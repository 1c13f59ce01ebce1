/*
 * Narrows the List queries of configs, config groups and the two relation tables. Each filter
 * appends one condition per set field in a fixed order, with identifiers inlined as hexadecimal
 * literals and searches bound as LIKE patterns. Only the two relation filters add the soft-delete
 * condition, and only when a filter is present.
 */
#include "orm/list_filters/operate_config_file.h"

#include <string>

#include "orm/notation.h"
#include "robot_libs/base/status_macros.h"

namespace manage_task_map {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListConfig(const ListConfigReq& request, const orm::Context& ctx, orm::Query query) {
  if (!request.has_filter()) return query;
  const ListConfigReqFilter& f = request.filter();
  KESTRUN_ASSIGN_OR_RETURN(query, orm::WhereIds(query, "id IN ?", f.has_ids(), f.ids(), orm::EmptyIds::kMatchNone));
  if (f.has_customerid()) query = query.Where(orm::IdEquals("customer_id", f.customerid()));
  if (f.has_nextversion()) query = query.Where(orm::IdEquals("next_version", f.nextversion()));
  // One pattern is built and bound three times, once per placeholder, so a row matches when any of
  // the three columns matches the pattern.
  if (!f.fuzzysearch().empty()) {
    const std::string pattern = orm::Pattern(f.fuzzysearch());
    query =
        query.Where("file_name LIKE ? OR description LIKE ? OR real_config_name LIKE ?", {pattern, pattern, pattern});
  }
  return query;
}

absl::StatusOr<orm::Query> BeforeListConfigGroup(const ListConfigGroupReq& request, const orm::Context& ctx,
                                                 orm::Query query) {
  if (!request.has_filter()) return query;
  const ListConfigGroupReqFilter& f = request.filter();
  KESTRUN_ASSIGN_OR_RETURN(query, orm::WhereIds(query, "id IN ?", f.has_ids(), f.ids(), orm::EmptyIds::kMatchNone));
  if (f.has_customerid()) query = query.Where(orm::IdEquals("customer_id", f.customerid()));
  // The group search looks at the group name only, and this filter adds no deletion condition.
  if (!f.fuzzysearch().empty()) query = query.Where("group_name LIKE ?", {orm::Pattern(f.fuzzysearch())});
  return query;
}

absl::StatusOr<orm::Query> BeforeListGroupConfigRelation(const ListGroupConfigRelationReq& request,
                                                         const orm::Context& ctx, orm::Query query) {
  if (!request.has_filter()) return query;
  const ListGroupConfigRelationReqFilter& f = request.filter();
  // The same id rule as above applies: a present but empty list binds an empty list.
  KESTRUN_ASSIGN_OR_RETURN(query, orm::WhereIds(query, "id IN ?", f.has_ids(), f.ids(), orm::EmptyIds::kMatchNone));
  if (f.has_configid()) query = query.Where(orm::IdEquals("config_id", f.configid()));
  if (f.has_groupid()) query = query.Where(orm::IdEquals("group_id", f.groupid()));
  return query.Where(orm::kNotDeleted);
}

absl::StatusOr<orm::Query> BeforeListRobotGroupRelation(const ListRobotGroupRelationReq& request,
                                                        const orm::Context& ctx, orm::Query query) {
  if (!request.has_filter()) return query;
  const ListRobotGroupRelationReqFilter& f = request.filter();
  // This filter reads no id list; only robot and group narrow it before the deletion condition.
  if (f.has_robotid()) query = query.Where(orm::IdEquals("robot_id", f.robotid()));
  if (f.has_groupid()) query = query.Where(orm::IdEquals("group_id", f.groupid()));
  return query.Where(orm::kNotDeleted);
}

}  // namespace manage_task_map
