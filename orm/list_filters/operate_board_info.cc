#include "orm/list_filters/operate_board_info.h"

#include "absl/status/status.h"
#include "orm/hooks/conditions.h"
#include "orm/notation.h"

namespace manage_task_map {

using ::kestrun::orm::Context;
using ::kestrun::orm::Query;
namespace hooks = ::kestrun::orm::hooks;
using ::kestrun::orm::IdList;

absl::StatusOr<Query> BeforeListBoardInfo(const ListBoardInfoReq& request, const Context& ctx, Query query) {
  if (!request.has_filter()) return query;
  const ListBoardInfoReqFilter& f = request.filter();
  if (f.has_ids()) query = query.Where("id IN ?", {IdList(f.ids().uuids())});
  return query.Where(hooks::kNotDeleted);
}

absl::StatusOr<Query> BeforeListDeviceBoardAssociation(const ListDeviceBoardAssociationReq& request, const Context& ctx,
                                                       Query query) {
  if (!request.has_filter()) return query;
  const ListDeviceBoardAssociationReqFilter& f = request.filter();
  if (f.has_ids()) query = query.Where("id IN ?", {IdList(f.ids().uuids())});
  if (f.has_deviceid()) query = query.Where(hooks::IdEquals("device_id", f.deviceid()));
  if (f.has_boardid()) query = query.Where(hooks::IdEquals("board_id", f.boardid()));
  return query.Where(hooks::kNotDeleted);
}

}  // namespace manage_task_map
