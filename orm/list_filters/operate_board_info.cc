#include "orm/list_filters/operate_board_info.h"

#include "orm/notation.h"
#include "robot_libs/base/status_macros.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::EmptyIds;
using ::kestrun::orm::IdEquals;
using ::kestrun::orm::kNotDeleted;
using ::kestrun::orm::Query;
using ::kestrun::orm::WhereIds;

absl::StatusOr<Query> BeforeListBoardInfo(const ListBoardInfoReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListBoardInfoReqFilter& f = request.filter();
  KESTRUN_ASSIGN_OR_RETURN(query, WhereIds(query, "id IN ?", f.has_ids(), f.ids(), EmptyIds::kMatchNone));
  return query.Where(kNotDeleted);
}

absl::StatusOr<Query> BeforeListDeviceBoardAssociation(const ListDeviceBoardAssociationReq& request, const Context& ctx,
                                                       Query query) {
  if (!request.has_filter()) return query;
  const ListDeviceBoardAssociationReqFilter& f = request.filter();
  KESTRUN_ASSIGN_OR_RETURN(query, WhereIds(query, "id IN ?", f.has_ids(), f.ids(), EmptyIds::kMatchNone));
  if (f.has_deviceid()) query = query.Where(IdEquals("device_id", f.deviceid()));
  if (f.has_boardid()) query = query.Where(IdEquals("board_id", f.boardid()));
  return query.Where(kNotDeleted);
}

}  // namespace manage_task_map
