// List filters of the records of cloud/operate_iot_device.proto: each turns the filter of
// a List request into conditions on the query handle; without a filter the
// handle comes back unchanged.
#ifndef KESTRUN_ORM_LIST_FILTERS_OPERATE_IOT_DEVICE_H_
#define KESTRUN_ORM_LIST_FILTERS_OPERATE_IOT_DEVICE_H_

#include "absl/status/statusor.h"
#include "cloud/operate_iot_device.pb.h"
#include "orm/query.h"

namespace manage_task_map {

absl::StatusOr<::kestrun::orm::Query> BeforeListIotDevice(const ListIotDeviceReq& request,
                                                          const ::kestrun::orm::Context& ctx,
                                                          ::kestrun::orm::Query query);

}  // namespace manage_task_map

#endif  // KESTRUN_ORM_LIST_FILTERS_OPERATE_IOT_DEVICE_H_
