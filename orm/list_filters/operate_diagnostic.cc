#include "orm/list_filters/operate_diagnostic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "absl/strings/str_format.h"
#include "orm/notation.h"
#include "robot_libs/base/status_macros.h"
#include "robot_libs/ormtype/uuid.h"
#include "robot_libs/protobuf/uuid.h"

namespace manage_task_map {
namespace {

// Failure level and module filters are plain numbers; this one stands for
// any level or module.
constexpr int32_t kAnyLevelOrModule = 100;

// The identifier that a search text names in one of the usual text forms:
// 36 characters 8-4-4-4-12 with hyphens, the same enclosed in one character
// at each end (as in braces), the same after "urn:uuid:" in any letter case,
// or 32 hexadecimal digits; digits in either case.
std::optional<::kestrun::ormtype::UUID> SearchedId(std::string_view text) {
  if (text.size() == 38) text = text.substr(1, 36);
  absl::StatusOr<::kestrun::ormtype::UUID> id = ::kestrun::ormtype::UUID::Parse(text);
  if (!id.ok()) return std::nullopt;
  return *id;
}

}  // namespace

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListDiagEventInfo(const ListDiagEventInfoReq& request, const orm::Context& ctx,
                                                   orm::Query query) {
  if (!request.has_filter()) return query;
  const ListDiagEventInfoReqFilter& f = request.filter();
  KESTRUN_ASSIGN_OR_RETURN(
      query, orm::WhereIds(query, "device_id IN ?", f.has_device_ids(), f.device_ids(), orm::EmptyIds::kSkip));
  if (f.has_device_id()) query = query.Where(orm::IdEquals("device_id", f.device_id()));
  query = query.Where(absl::StrFormat("failure_type = %d", f.failure_type()));
  if (f.has_customerid()) query = query.Where(orm::IdEquals("customer_id", f.customerid()));
  if (f.has_last_diag_event_time()) query = query.Where("create_time >= ?", {orm::TimeValue(f.last_diag_event_time())});
  // Both bounds exclusive; one bound alone does not filter.
  if (f.has_query_start_time() && f.has_query_end_time()) {
    query = query.Where("occur_time > ? AND occur_time < ?",
                        {orm::TimeValue(f.query_start_time()), orm::TimeValue(f.query_end_time())});
  }
  if (f.event_id() > 0) query = query.Where(absl::StrFormat("event_id = %d", f.event_id()));
  if (f.failure_level() != kAnyLevelOrModule) query = query.Where(absl::StrFormat("level = %d", f.failure_level()));
  if (f.failure_model() != kAnyLevelOrModule) query = query.Where(absl::StrFormat("model = %d", f.failure_model()));
  if (!f.search().empty()) {
    // A search for an identifier looks for the device; anything else is a
    // pattern over the device name, the description and the event number.
    if (std::optional<::kestrun::ormtype::UUID> id = SearchedId(f.search())) {
      query = query.Where(orm::IdEquals("device_id", ::kestrun::protobuf::FromUUID(*id)));
    } else {
      const std::string pattern = orm::Pattern(f.search());
      query = query.Where("device_name LIKE ? OR event_desc LIKE ? OR CAST(event_id AS CHAR) LIKE ?",
                          {pattern, pattern, pattern});
    }
  }
  if (f.status() != NONE_STATUS) query = query.Where(absl::StrFormat("status = %d", f.status()));
  return query;
}

absl::StatusOr<orm::Query> BeforeListLastDiagEventTime(const ListLastDiagEventTimeReq& request, const orm::Context& ctx,
                                                       orm::Query query) {
  if (!request.has_filter()) return query;
  const ListLastDiagEventTimeReqFilter& f = request.filter();
  if (f.has_device_id()) query = query.Where(orm::IdEquals("device_id", f.device_id()));
  // `limit` bounds nothing here.
  return query.Where(absl::StrFormat("type = %d", f.failure_type()));
}

}  // namespace manage_task_map
