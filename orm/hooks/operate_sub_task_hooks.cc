/*
 * Narrows a sub-task List query by the request's filter: the identifiers go in as one bound list,
 * while zone and next version are written into the condition text as hexadecimal literals. Without
 * a filter the query comes back as given.
 */
#include "orm/hooks/operate_sub_task_hooks.h"

#include "absl/strings/str_format.h"
#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::IdLiteral;

absl::StatusOr<::kestrun::orm::Query> BeforeListSubTask(const ListSubTaskReq& request,
                                                        const ::kestrun::orm::Context& ctx,
                                                        ::kestrun::orm::Query query) {
  if (!request.has_filter()) return query;
  const ListSubTaskReqFilter& f = request.filter();
  // A present list without identifiers matches no row: "(NULL)".
  if (f.has_ids()) query = query.Where("id in (?)", {::kestrun::orm::IdList(f.ids().uuids())});
  // Conditions are appended in field order: ids, then zone, then next version.
  if (f.has_zoneid()) query = query.Where(absl::StrFormat("zone_id = %s", IdLiteral(f.zoneid())));
  if (f.has_nextversion()) query = query.Where(absl::StrFormat("next_version = %s", IdLiteral(f.nextversion())));
  return query;
}

}  // namespace manage_task_map
