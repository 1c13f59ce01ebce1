/*
 * Narrows the board and device-board association List queries. With a filter present, soft-deleted
 * rows are always left out; without one, no condition is added at all.
 */
#include "orm/list_filters/operate_board_info.h"

#include "orm/notation.h"
#include "robot_libs/base/status_macros.h"

namespace manage_task_map {

namespace orm = ::kestrun::orm;

absl::StatusOr<orm::Query> BeforeListBoardInfo(const ListBoardInfoReq& request, const orm::Context& ctx,
                                               orm::Query query) {
  if (!request.has_filter()) return query;
  const ListBoardInfoReqFilter& f = request.filter();
  // A present but empty id list still adds the condition with an empty bound list, so nothing
  // matches, while an absent list adds nothing. An error from WhereIds returns at once.
  KESTRUN_ASSIGN_OR_RETURN(query, orm::WhereIds(query, "id IN ?", f.has_ids(), f.ids(), orm::EmptyIds::kMatchNone));
  return query.Where(orm::kNotDeleted);
}

absl::StatusOr<orm::Query> BeforeListDeviceBoardAssociation(const ListDeviceBoardAssociationReq& request,
                                                            const orm::Context& ctx, orm::Query query) {
  if (!request.has_filter()) return query;
  const ListDeviceBoardAssociationReqFilter& f = request.filter();
  KESTRUN_ASSIGN_OR_RETURN(query, orm::WhereIds(query, "id IN ?", f.has_ids(), f.ids(), orm::EmptyIds::kMatchNone));
  if (f.has_deviceid()) query = query.Where(orm::IdEquals("device_id", f.deviceid()));
  if (f.has_boardid()) query = query.Where(orm::IdEquals("board_id", f.boardid()));
  return query.Where(orm::kNotDeleted);
}

}  // namespace manage_task_map
