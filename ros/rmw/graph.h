// The ROS graph of one participant on the topic ros_discovery_info.
//
// Tools such as `ros2 node list` learn the nodes of a participant, and which
// readers and writers belong to which node, from its latest
// ParticipantEntitiesInfo sample (keep last 1, reliable, transient local, so
// late joiners get it too). The sample always holds the complete list.
#ifndef KESTRUN_ROS_RMW_GRAPH_H_
#define KESTRUN_ROS_RMW_GRAPH_H_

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
#include "ros/rmw/participant.h"
#include "ros/rosidl/runtime_c.h"
#include "ros/rosidl/type_support.h"

namespace kestrun::ros::dds {

// C records of rmw_dds_common/msg/{Gid,NodeEntitiesInfo,ParticipantEntitiesInfo}.
struct GidRecord {
  signed char data[24];
};
struct GidSequence {
  GidRecord* data;
  size_t size;
  size_t capacity;
};
struct NodeEntitiesInfoRecord {
  rosidl_runtime_c__String node_namespace;  // string<=256
  rosidl_runtime_c__String node_name;       // string<=256
  GidSequence reader_gid_seq;
  GidSequence writer_gid_seq;
};
struct NodeEntitiesInfoSequence {
  NodeEntitiesInfoRecord* data;
  size_t size;
  size_t capacity;
};
struct ParticipantEntitiesInfoRecord {
  GidRecord gid;
  NodeEntitiesInfoSequence node_entities_info_seq;
};
extern const ros_MessageMembers kParticipantEntitiesInfoMembers;

struct ParticipantEntitiesInfoDeleter {
  void operator()(ParticipantEntitiesInfoRecord* rec) const {
    ros_message_destroy(&kParticipantEntitiesInfoMembers, rec);
  }
};
using ParticipantEntitiesInfoPtr = std::unique_ptr<ParticipantEntitiesInfoRecord, ParticipantEntitiesInfoDeleter>;

// A new, empty graph record that deletes itself (null when out of memory).
inline ParticipantEntitiesInfoPtr NewParticipantEntitiesInfo() {
  return ParticipantEntitiesInfoPtr(
      static_cast<ParticipantEntitiesInfoRecord*>(ros_message_create(&kParticipantEntitiesInfoMembers)));
}

inline constexpr char kGraphTopicName[] = "ros_discovery_info";

class GraphPublisher {
 public:
  using NodeId = uint64_t;

  // Creates the writer of ros_discovery_info on `participant`.
  static absl::StatusOr<std::unique_ptr<GraphPublisher>> Create(dds_entity_t participant, const Gid& participant_gid);
  ~GraphPublisher();
  GraphPublisher(const GraphPublisher&) = delete;
  GraphPublisher& operator=(const GraphPublisher&) = delete;

  // Each change publishes the whole graph; its error is the write's.
  absl::StatusOr<NodeId> AddNode(const std::string& node_namespace, const std::string& node_name);
  absl::Status RemoveNode(NodeId node);
  absl::Status AddEndpoints(NodeId node, const std::vector<Gid>& readers, const std::vector<Gid>& writers);
  absl::Status RemoveEndpoints(NodeId node, const std::vector<Gid>& readers, const std::vector<Gid>& writers);

 private:
  struct Node {
    NodeId id;
    std::string node_namespace;
    std::string node_name;
    std::vector<Gid> readers;
    std::vector<Gid> writers;
  };

  GraphPublisher(Entity topic, Entity writer, const Gid& participant_gid);
  absl::Status PublishLocked() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);

  // The writer goes before its topic.
  const Entity topic_;
  const Entity writer_;
  const Gid participant_gid_;
  absl::Mutex mu_;
  NodeId next_id_ ABSL_GUARDED_BY(mu_) = 1;
  std::vector<Node> nodes_ ABSL_GUARDED_BY(mu_);
};

}  // namespace kestrun::ros::dds

#endif  // KESTRUN_ROS_RMW_GRAPH_H_
