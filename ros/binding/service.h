// The client binding's service: untyped requests and responses as
// types::Message records, converted to and from the C layout through the
// service's type support. Generated typed servers wrap this.
#ifndef KESTRUN_ROS_BINDING_SERVICE_H_
#define KESTRUN_ROS_BINDING_SERVICE_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "ros/rcl/node.h"
#include "ros/rcl/service_server.h"
#include "ros/rmw/qos.h"
#include "ros/types/types.h"

namespace kestrun::ros {

// Answers one request. Cheap to copy; valid while its service lives.
class ServiceResponseSender {
 public:
  ServiceResponseSender(std::shared_ptr<ServiceServer> server, const types::ServiceTypeSupport& type_support,
                        const RequestId& request_id)
      : server_(std::move(server)), type_support_(&type_support), request_id_(request_id) {}

  // Converts `response` (a record of the service's response type) to its C
  // record and sends it for the bound request; returns the send error.
  absl::Status SendResponse(const types::Message& response) const;

  const RequestId& request_id() const { return request_id_; }

 private:
  std::shared_ptr<ServiceServer> server_;
  const types::ServiceTypeSupport* type_support_;
  RequestId request_id_;
};

using ServiceRequestHandler =
    std::function<void(const ServiceInfo& info, types::Message& request, ServiceResponseSender sender)>;

struct ServiceOptions {
  QosProfile qos = QosProfile::ServicesDefault();
};

class Service : public Waitable {
 public:
  // Creates the service `name` of type `type_support` on `node`; the node
  // keeps it and runs `handler` for each request while it spins.
  static absl::StatusOr<std::shared_ptr<Service>> Create(Node& node, std::string_view name,
                                                         const types::ServiceTypeSupport& type_support,
                                                         const ServiceOptions& options, ServiceRequestHandler handler);

  const std::string& name() const { return server_->name(); }

  const dds::Entity& condition() const override { return server_->ready_condition(); }
  // Takes one request and runs the handler for it: PrepareMemory of the
  // request type, take, New + FromCStruct, handler, ReleaseMemory. An empty
  // take runs nothing; a failed one is logged at debug level.
  void Execute() override;

 private:
  Service(std::shared_ptr<ServiceServer> server, const types::ServiceTypeSupport& type_support,
          ServiceRequestHandler handler)
      : server_(std::move(server)), type_support_(type_support), handler_(std::move(handler)) {}

  const std::shared_ptr<ServiceServer> server_;
  const types::ServiceTypeSupport& type_support_;
  const ServiceRequestHandler handler_;
};

}  // namespace kestrun::ros

#endif  // KESTRUN_ROS_BINDING_SERVICE_H_
