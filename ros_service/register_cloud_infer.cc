/*
 * Creates one CloudInferHandler from the gateway and timeout, then registers a CloudInfer service
 * whose callback passes each request to that handler and sends back the handler's answer.
 */
#include "ros_service/register_cloud_infer.h"

#include <memory>

#include "ros_service/cloud_infer_handler.h"
#include "ros_service/cloud_infer_service.h"

namespace kestrun::ros_service {

absl::Status RegisterCloudInferService(ros::Node& node, std::string_view service_name, int64_t timeout_seconds,
                                       infer_gateway::InferenceService::StubInterface& gateway) {
  // Shared so that the callback's captured copy keeps the handler alive after this function's
  // local goes away.
  auto handler = std::make_shared<CloudInferHandler>(gateway, timeout_seconds);
  auto service = quorin_protocol::srv::NewCloudInferService(
      node, service_name, ros::ServiceOptions{},
      [handler](const ros::ServiceInfo&, const quorin_protocol::srv::CloudInfer_Request& request,
                quorin_protocol::srv::CloudInferServiceResponseSender sender) {
        // A failed send reaches nobody who could act on it; the next request goes on.
        sender.SendResponse(handler->Handle(request)).IgnoreError();
      });
  return service.status();
}

}  // namespace kestrun::ros_service
