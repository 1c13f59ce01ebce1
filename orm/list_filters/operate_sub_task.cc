#include "orm/list_filters/operate_sub_task.h"

#include "absl/strings/str_format.h"
#include "orm/hooks/conditions.h"
#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::hooks::IdEquals;

absl::StatusOr<::kestrun::orm::Query> BeforeListSubTask(const ListSubTaskReq& request,
                                                        const ::kestrun::orm::Context& ctx,
                                                        ::kestrun::orm::Query query) {
  if (!request.has_filter()) return query;
  const ListSubTaskReqFilter& f = request.filter();
  // A present list without identifiers matches no row: "(NULL)".
  if (f.has_ids()) query = query.Where("id in (?)", {::kestrun::orm::IdList(f.ids().uuids())});
  if (f.has_zoneid()) query = query.Where(IdEquals("zone_id", f.zoneid()));
  if (f.has_nextversion()) query = query.Where(IdEquals("next_version", f.nextversion()));
  return query;
}

}  // namespace manage_task_map
