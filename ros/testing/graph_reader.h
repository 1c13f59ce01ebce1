// Reads ros_discovery_info the way graph tools do, for tests: a plain reader
// of the raw topic, samples decoded into plain structs.
#ifndef KESTRUN_ROS_TESTING_GRAPH_READER_H_
#define KESTRUN_ROS_TESTING_GRAPH_READER_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/time/time.h"
#include "ros/rmw/entity.h"
#include "ros/rmw/participant.h"

namespace kestrun::ros::testing {

struct GraphNode {
  std::string node_namespace;
  std::string node_name;
  std::vector<dds::Gid> readers;
  std::vector<dds::Gid> writers;
};

struct GraphSample {
  std::vector<uint8_t> bytes;     // the sample as it arrived
  dds::Gid gid{};                 // the participant's gid as published
  dds::Gid writer_participant{};  // gid of the participant that wrote it, from discovery
  std::vector<GraphNode> nodes;
};

class GraphReader {
 public:
  static absl::StatusOr<std::unique_ptr<GraphReader>> Create(std::shared_ptr<dds::Participant> participant);
  ~GraphReader();

  // Takes samples until one satisfies `accept` (returned) or `timeout` ends
  // (DeadlineExceeded). A sample that does not decode is an error.
  absl::StatusOr<GraphSample> WaitFor(const std::function<bool(const GraphSample&)>& accept, absl::Duration timeout);

 private:
  explicit GraphReader(std::shared_ptr<dds::Participant> participant) : participant_(std::move(participant)) {}

  std::shared_ptr<dds::Participant> participant_;
  // The reader goes before its topic.
  dds::Entity topic_;
  dds::Entity reader_;
};

}  // namespace kestrun::ros::testing

#endif  // KESTRUN_ROS_TESTING_GRAPH_READER_H_
