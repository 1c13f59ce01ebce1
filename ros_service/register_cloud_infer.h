// Offers the node's CloudInfer service.
#ifndef KESTRUN_ROS_SERVICE_REGISTER_CLOUD_INFER_H_
#define KESTRUN_ROS_SERVICE_REGISTER_CLOUD_INFER_H_

#include <cstdint>
#include <string_view>

#include "absl/status/status.h"
#include "cloud/infer_gateway.grpc.pb.h"
#include "ros/rcl/node.h"

namespace kestrun::ros_service {

// Creates the CloudInfer service `service_name` on `node`, answering every
// request through `gateway` with a deadline of `timeout_seconds`. The node
// keeps the service for the rest of the process.
absl::Status RegisterCloudInferService(ros::Node& node, std::string_view service_name, int64_t timeout_seconds,
                                       infer_gateway::InferenceService::StubInterface& gateway);

}  // namespace kestrun::ros_service

#endif  // KESTRUN_ROS_SERVICE_REGISTER_CLOUD_INFER_H_
