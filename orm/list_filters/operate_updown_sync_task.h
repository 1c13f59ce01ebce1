// List filters of the records of cloud/operate_updown_sync_task.proto: each turns the filter of
// a List request into conditions on the query handle; without a filter the
// handle comes back unchanged.
#ifndef KESTRUN_ORM_LIST_FILTERS_OPERATE_UPDOWN_SYNC_TASK_H_
#define KESTRUN_ORM_LIST_FILTERS_OPERATE_UPDOWN_SYNC_TASK_H_

#include "absl/status/statusor.h"
#include "cloud/operate_updown_sync_task.pb.h"
#include "orm/query.h"

namespace updown_trans_task {

absl::StatusOr<::kestrun::orm::Query> BeforeListUpDownSyncTask(const ListUpDownSyncTaskReq& request,
                                                               const ::kestrun::orm::Context& ctx,
                                                               ::kestrun::orm::Query query);

}  // namespace updown_trans_task

#endif  // KESTRUN_ORM_LIST_FILTERS_OPERATE_UPDOWN_SYNC_TASK_H_
