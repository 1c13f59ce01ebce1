/*
 * Turns the filter of an edit layout List request into one condition on id. A present filter must
 * carry at least one id, otherwise the call fails with "ids is empty".
 */
#include "orm/list_filters/operate_edit_layout.h"

#include "orm/notation.h"

namespace manage_task_map {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListEditLayout(const ListEditLayoutReq& request, const orm::Context& ctx,
                                                orm::Query query) {
  if (!request.has_filter()) return query;
  const ListEditLayoutReqFilter& f = request.filter();
  return orm::WhereIds(query, "id IN ?", f.has_ids(), f.ids(), orm::EmptyIds::kRefuse, "ids is empty");
}

}  // namespace manage_task_map
