// A ROS service on a node: the request reader on "rq<name>Request" and the
// reply writer on "rr<name>Reply", with the request/reply pairing rules.
#ifndef KESTRUN_ROS_RCL_SERVICE_SERVER_H_
#define KESTRUN_ROS_RCL_SERVICE_SERVER_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/time/time.h"
#include "ros/rcl/node.h"
#include "ros/rmw/entity.h"
#include "ros/rmw/participant.h"
#include "ros/rmw/qos.h"
#include "ros/rosidl/type_support.h"

namespace kestrun::ros {

// Identifies one request for its response. writer_guid holds the client's
// 8-byte guid from the request header, then this process's handle of the
// request's DDS writer; sequence_number is the client's seq.
struct RequestId {
  std::array<uint8_t, 16> writer_guid{};
  int64_t sequence_number = 0;
};

struct ServiceInfo {
  int64_t source_timestamp = 0;    // ns since the epoch, as the client wrote it
  int64_t received_timestamp = 0;  // ns since the epoch, when it was taken
  RequestId request_id;
};

class ServiceServer {
 public:
  // Resolves and validates `service_name` for `node` and creates the service's
  // DDS endpoints with `qos`; the node's graph entry gains them.
  static absl::StatusOr<std::shared_ptr<ServiceServer>> Create(Node& node,
                                                                const rosidl_service_type_support_t* type_support,
                                                                std::string_view service_name, const QosProfile& qos);
  ~ServiceServer();
  ServiceServer(const ServiceServer&) = delete;
  ServiceServer& operator=(const ServiceServer&) = delete;

  const std::string& name() const { return name_; }  // fully qualified
  const rosidl_service_type_support_t* type_support() const { return type_support_; }
  // Triggers while requests (or notices about departed clients) wait.
  const dds::Entity& ready_condition() const { return ready_condition_; }

  // Takes the next sample. A request is decoded into `request`, a C record of
  // the request type, and true returned; false when there was nothing to take
  // or the sample carried no data. A sample that does not decode is consumed
  // and its error returned.
  absl::StatusOr<bool> TakeRequest(ServiceInfo* info, void* request);

  // Sends `response`, a C record of the response type, as the reply to `id`.
  // Waits up to `kReplyMatchTimeout` for the client's reply reader to be
  // matched; a reply to a client whose request writer is gone is dropped
  // without error.
  absl::Status SendResponse(const RequestId& id, const void* response);

  static constexpr absl::Duration kReplyMatchTimeout = absl::Milliseconds(100);

 private:
  ServiceServer(std::shared_ptr<dds::Participant> participant, const rosidl_service_type_support_t* type_support,
                std::string name);
  // True when a matched reply reader carries `clientid=<client_id>;`.
  bool ReplyReaderMatched(const std::string& client_id) const;

  const std::shared_ptr<dds::Participant> participant_;
  const rosidl_service_type_support_t* const type_support_;
  const std::string name_;
  dds::GraphPublisher* graph_ = nullptr;
  dds::GraphPublisher::NodeId graph_node_ = 0;
  dds::Gid reader_gid_{};
  dds::Gid writer_gid_{};
  // Destroyed in the reverse order: the condition first, the topics last.
  dds::Entity request_topic_;
  dds::Entity reply_topic_;
  dds::Entity request_reader_;
  dds::Entity reply_writer_;
  dds::Entity ready_condition_;
};

}  // namespace kestrun::ros

#endif  // KESTRUN_ROS_RCL_SERVICE_SERVER_H_
