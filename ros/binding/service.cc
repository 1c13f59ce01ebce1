/*
 * Runs the untyped service. Create registers a server with the node, and the node calls Execute
 * when a request is ready. Execute converts the request from its C layout into a Message and hands
 * it to the handler, together with a sender bound to that request's id. The sender converts the
 * handler's Message response back to the C layout and sends it through the same server, which it
 * shares by pointer.
 */
#include "ros/binding/service.h"

#include "robot_libs/base/status_macros.h"
#include "robot_libs/log/log.h"

namespace kestrun::ros {

absl::Status ServiceResponseSender::SendResponse(const types::Message& response) const {
  const types::MessageTypeSupport& ts = type_support_->Response();
  const types::CRecord c_response(ts);
  // A null record means the C record could not be allocated, and nothing is sent.
  if (c_response.get() == nullptr) return absl::ResourceExhaustedError("cannot send response: out of memory");
  ts.AsCStruct(c_response.get(), response);
  return server_->SendResponse(request_id_, c_response.get());
}

absl::StatusOr<std::shared_ptr<Service>> Service::Create(Node& node, std::string_view name,
                                                         const types::ServiceTypeSupport& type_support,
                                                         const ServiceOptions& options, ServiceRequestHandler handler) {
  KESTRUN_ASSIGN_OR_RETURN(auto server, ServiceServer::Create(node, type_support.TypeSupport(), name, options.qos));
  // The constructor is private, so make_shared cannot reach it and the pointer is built from new.
  std::shared_ptr<Service> service(new Service(std::move(server), type_support, std::move(handler)));
  node.AddWaitable(service);
  return service;
}

void Service::Execute() {
  const types::MessageTypeSupport& ts = type_support_.Request();
  const types::CRecord c_request(ts);
  // On allocation failure the request is not taken in this call.
  if (c_request.get() == nullptr) {
    log::Debugf("taking a request on %s: out of memory", name());
    return;
  }
  ServiceInfo info;
  absl::StatusOr<bool> taken = server_->TakeRequest(&info, c_request.get());
  if (!taken.ok()) {
    log::Debugf("dropping a request on %s: %v", name(), taken.status());
  } else if (*taken) {
    std::unique_ptr<types::Message> request = ts.New();
    ts.FromCStruct(*request, c_request.get());
    handler_(info, *request, ServiceResponseSender(server_, type_support_, info.request_id));
  }
}

}  // namespace kestrun::ros
