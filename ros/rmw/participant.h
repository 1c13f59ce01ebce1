// A DDS participant as a ROS context uses it: its domain, its "enclave=/;"
// user data, endpoint identifiers and the graph of its nodes.
#ifndef KESTRUN_ROS_RMW_PARTICIPANT_H_
#define KESTRUN_ROS_RMW_PARTICIPANT_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/synchronization/mutex.h"
#include "dds/dds.h"
#include "ros/rmw/entity.h"

namespace kestrun::ros::dds {

// The Cyclone configuration of a domain: with `localhost_only` exactly "1",
// a fragment that selects the loopback interface, followed by
// `cyclonedds_uri`; otherwise `cyclonedds_uri` alone. Null reads as unset.
std::string DomainConfig(const char* localhost_only, const char* cyclonedds_uri);

// A ROS entity identifier: the 16-byte DDS GUID followed by 8 zero bytes.
using Gid = std::array<uint8_t, 24>;
absl::StatusOr<Gid> EntityGid(dds_entity_t entity);

// Discovery data of a matched reader or writer
// (dds_get_matched_subscription_data, dds_get_matched_publication_data),
// freed when it goes out of scope.
struct EndpointDataDeleter {
  void operator()(dds_builtintopic_endpoint_t* ep) const { dds_builtintopic_free_endpoint(ep); }
};
using EndpointDataPtr = std::unique_ptr<dds_builtintopic_endpoint_t, EndpointDataDeleter>;

class GraphPublisher;

class Participant {
 public:
  // Creates the participant in `domain_id`, creating the domain first (from
  // ROS_LOCALHOST_ONLY and CYCLONEDDS_URI) when this process has none yet.
  static absl::StatusOr<std::shared_ptr<Participant>> Create(uint32_t domain_id);
  ~Participant();
  Participant(const Participant&) = delete;
  Participant& operator=(const Participant&) = delete;

  dds_entity_t handle() const { return handle_.get(); }
  uint32_t domain_id() const { return domain_id_; }
  const Gid& gid() const { return gid_; }

  // A new identifier for the user data of an endpoint pair ("serviceid=" or
  // "clientid="), unique in the process.
  std::string NewEndpointId();

  // The participant's ROS nodes and their endpoints, published on
  // ros_discovery_info after every change; its writer is created on first use.
  absl::StatusOr<GraphPublisher*> graph();

 private:
  Participant(uint32_t domain_id, Entity handle, const Gid& gid);

  const uint32_t domain_id_;
  Entity handle_;
  const Gid gid_;
  std::atomic<uint32_t> next_endpoint_ = 0;
  absl::Mutex graph_mu_;
  std::unique_ptr<GraphPublisher> graph_ ABSL_GUARDED_BY(graph_mu_);
};

}  // namespace kestrun::ros::dds

#endif  // KESTRUN_ROS_RMW_PARTICIPANT_H_
