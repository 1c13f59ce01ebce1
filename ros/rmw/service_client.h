// A ROS service client over DDS: a request writer and a reply reader with
// the same "clientid=" user data, requests stamped with the writer's 64-bit
// guid and a process-wide sequence number, replies paired by sequence number.
#ifndef KESTRUN_ROS_RMW_SERVICE_CLIENT_H_
#define KESTRUN_ROS_RMW_SERVICE_CLIENT_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/time/time.h"
#include "dds/dds.h"
#include "ros/rmw/entity.h"
#include "ros/rmw/participant.h"
#include "ros/rmw/qos.h"
#include "ros/rosidl/type_support.h"
#include "ros/types/types.h"

namespace kestrun::ros::dds {

class ServiceClient {
 public:
  // A client of the service with the fully-qualified name `service_name`.
  static absl::StatusOr<std::unique_ptr<ServiceClient>> Create(
      std::shared_ptr<Participant> participant, const std::string& service_name,
      const rosidl_service_type_support_t* type_support, const QosProfile& qos = QosProfile::ServicesDefault());
  ~ServiceClient();
  ServiceClient(const ServiceClient&) = delete;
  ServiceClient& operator=(const ServiceClient&) = delete;

  // True once a server's request reader and reply writer (with the same
  // "serviceid=" when they carry one) are matched, within `timeout`.
  bool WaitForService(absl::Duration timeout);

  // Sends `request`, a C record of the request type; returns its seq.
  absl::StatusOr<int64_t> SendRequest(const void* request);

  // Decodes the reply to `seq` into `response`, a C record of the response
  // type. Replies to other requests of this client are kept for later;
  // replies to other clients are ignored. DeadlineExceeded after `timeout`.
  absl::Status WaitForResponse(int64_t seq, void* response, absl::Duration timeout);

  // The same with records of the request and response types of
  // `type_support`, which must be the service's own.
  absl::StatusOr<int64_t> SendRequest(const types::ServiceTypeSupport& type_support, const types::Message& request);
  absl::Status WaitForResponse(const types::ServiceTypeSupport& type_support, int64_t seq, types::Message& response,
                               absl::Duration timeout);

  uint64_t guid() const { return guid_; }
  dds_entity_t request_writer() const { return request_writer_.get(); }
  dds_entity_t reply_reader() const { return reply_reader_.get(); }
  const std::shared_ptr<Participant>& participant() const { return participant_; }

 private:
  ServiceClient(std::shared_ptr<Participant> participant, const rosidl_service_type_support_t* type_support)
      : participant_(std::move(participant)), type_support_(type_support) {}

  const std::shared_ptr<Participant> participant_;
  const rosidl_service_type_support_t* const type_support_;
  uint64_t guid_ = 0;
  // Destroyed in the reverse order: the waitset first, the topics last.
  Entity request_topic_;
  Entity reply_topic_;
  Entity request_writer_;
  Entity reply_reader_;
  Entity reply_condition_;
  Entity reply_waitset_;
  std::map<int64_t, std::vector<uint8_t>> replies_;  // taken, not yet asked for
};

}  // namespace kestrun::ros::dds

#endif  // KESTRUN_ROS_RMW_SERVICE_CLIENT_H_
