#include "orm/list_filters/operate_edit_layout.h"

#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::EmptyIds;
using ::kestrun::orm::Query;
using ::kestrun::orm::WhereIds;

absl::StatusOr<Query> BeforeListEditLayout(const ListEditLayoutReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListEditLayoutReqFilter& f = request.filter();
  return WhereIds(query, "id IN ?", f.has_ids(), f.ids(), EmptyIds::kRefuse, "ids is empty");
}

}  // namespace manage_task_map
