/*
 * Adapts the generic binding service to CloudInfer. The untyped callback it registers views each
 * incoming message as a CloudInfer_Request and passes it to the user's handler with a typed sender
 * wrapping the generic one.
 */
#include "ros_service/cloud_infer_service.h"

#include "robot_libs/base/status_macros.h"
#include "ros/types/primitives.h"

namespace quorin_protocol::srv {

absl::StatusOr<CloudInferService> NewCloudInferService(kestrun::ros::Node& node, std::string_view name,
                                                       const kestrun::ros::ServiceOptions& options,
                                                       CloudInferServiceRequestHandler handler) {
  auto untyped = [handler = std::move(handler)](const kestrun::ros::ServiceInfo& info, ::kestrun::types::Message& request,
                                                kestrun::ros::ServiceResponseSender sender) {
    const auto& typed = ::kestrun::primitives::MessageAs<CloudInfer_Request>(request);
    handler(info, typed, CloudInferServiceResponseSender(std::move(sender)));
  };
  // Any creation error from Service::Create, such as an invalid name, is returned unchanged.
  KESTRUN_ASSIGN_OR_RETURN(auto service, kestrun::ros::Service::Create(node, name, CloudInferTypeSupport, options, std::move(untyped)));
  return CloudInferService(std::move(service));
}

}  // namespace quorin_protocol::srv
