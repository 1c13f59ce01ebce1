#include "orm/list_filters/operate_compartment.h"

#include "orm/notation.h"
#include "robot_libs/base/status_macros.h"

namespace manage_task_map {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListCompartmentData(const ListCompartmentDataReq& request, const orm::Context& ctx,
                                                     orm::Query query) {
  if (!request.has_filter()) return query;
  const ListCompartmentDataReqFilter& f = request.filter();
  KESTRUN_ASSIGN_OR_RETURN(
      query, orm::WhereIds(query, "id IN ?", f.has_ids(), f.ids(), orm::EmptyIds::kRefuse, "ids is empty"));
  // Rows whose deletion is confirmed never show, whatever their soft-delete flag says.
  return query.Where("ensure_delete = ?", {false});
}

}  // namespace manage_task_map
