#include "orm/list_filters/operate_compartment.h"

#include "absl/status/status.h"
#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::IdList;
using ::kestrun::orm::Query;

absl::StatusOr<Query> BeforeListCompartmentData(const ListCompartmentDataReq& request, const Context& ctx,
                                                Query query) {
  if (!request.has_filter()) return query;
  const ListCompartmentDataReqFilter& f = request.filter();
  if (!f.has_ids() || f.ids().uuids_size() == 0) return absl::InvalidArgumentError("ids is empty");
  // Rows whose deletion is confirmed never show, whatever their soft-delete flag says.
  return query.Where("id IN ?", {IdList(f.ids().uuids())}).Where("ensure_delete = ?", {false});
}

}  // namespace manage_task_map
