// The typed server of the CloudInfer service: the generic binding service with
// the request and response records of CloudInfer in place of generic messages.
#ifndef KESTRUN_ROS_SERVICE_CLOUD_INFER_SERVICE_H_
#define KESTRUN_ROS_SERVICE_CLOUD_INFER_SERVICE_H_

#include <functional>
#include <memory>
#include <string_view>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "quorin_protocol/srv/CloudInfer.hpp"
#include "ros/binding/service.h"
#include "ros/rcl/node.h"

namespace quorin_protocol::srv {

// Answers one CloudInfer request.
class CloudInferServiceResponseSender {
 public:
  explicit CloudInferServiceResponseSender(kestrun::ros::ServiceResponseSender sender) : sender_(std::move(sender)) {}
  // Sends `response` for the request this sender belongs to; returns the send error.
  absl::Status SendResponse(const CloudInfer_Response& response) const { return sender_.SendResponse(response); }

 private:
  kestrun::ros::ServiceResponseSender sender_;
};

using CloudInferServiceRequestHandler = std::function<void(
    const kestrun::ros::ServiceInfo& info, const CloudInfer_Request& request, CloudInferServiceResponseSender sender)>;

// The CloudInfer service on a node; the node keeps it alive while it spins.
class CloudInferService {
 public:
  explicit CloudInferService(std::shared_ptr<kestrun::ros::Service> service) : service_(std::move(service)) {}
  const std::shared_ptr<kestrun::ros::Service>& service() const { return service_; }

 private:
  std::shared_ptr<kestrun::ros::Service> service_;
};

// Creates the CloudInfer service `name` on `node` with `options` (default:
// the services quality of service) and runs `handler` for each request.
absl::StatusOr<CloudInferService> NewCloudInferService(kestrun::ros::Node& node, std::string_view name,
                                                       const kestrun::ros::ServiceOptions& options,
                                                       CloudInferServiceRequestHandler handler);

}  // namespace quorin_protocol::srv

#endif  // KESTRUN_ROS_SERVICE_CLOUD_INFER_SERVICE_H_
