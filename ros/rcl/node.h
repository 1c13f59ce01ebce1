// A ROS node: a name in a namespace on a context's participant, the entities
// created on it, and the spin loop that serves them on the calling thread.
#ifndef KESTRUN_ROS_RCL_NODE_H_
#define KESTRUN_ROS_RCL_NODE_H_

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "ros/rcl/context.h"
#include "ros/rmw/entity.h"
#include "ros/rmw/graph.h"
#include "ros/rmw/participant.h"

namespace kestrun::ros {

// Something the spin loop waits for: when its condition triggers, Execute
// handles one unit of work (one request) to its end.
class Waitable {
 public:
  virtual ~Waitable() = default;
  virtual const dds::Entity& condition() const = 0;
  virtual void Execute() = 0;
};

// Ends a Spin from any thread.
class SpinContext {
 public:
  SpinContext();
  ~SpinContext();
  SpinContext(const SpinContext&) = delete;
  SpinContext& operator=(const SpinContext&) = delete;

  void Cancel();
  bool cancelled() const { return cancelled_.load(); }

 private:
  friend class Node;
  std::atomic<bool> cancelled_ = false;
  dds::Entity guard_;  // a guard condition; an error code when it could not be made
};

class Node {
 public:
  // Validates the name and the namespace, joins the context's DDS domain
  // (creating domain and participant when needed) and announces the node on
  // ros_discovery_info.
  static absl::StatusOr<std::unique_ptr<Node>> Create(std::shared_ptr<Context> context, std::string_view name,
                                                      std::string_view node_namespace);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& name() const { return name_; }
  const std::string& node_namespace() const { return namespace_; }
  const std::shared_ptr<Context>& context() const { return context_; }
  const std::shared_ptr<dds::Participant>& participant() const { return participant_; }
  dds::GraphPublisher::NodeId graph_id() const { return graph_id_; }
  dds::GraphPublisher& graph() const { return *graph_; }

  // The node keeps `waitable` for its own lifetime and serves it in Spin.
  void AddWaitable(std::shared_ptr<Waitable> waitable);

  // Waits for work on the node's waitables and executes each ready one on
  // this thread, one at a time, until `context` is cancelled (OK) or waiting
  // fails (the error).
  absl::Status Spin(SpinContext& context);

 private:
  Node(std::shared_ptr<Context> context, std::shared_ptr<dds::Participant> participant, dds::GraphPublisher* graph,
       dds::GraphPublisher::NodeId graph_id, std::string name, std::string node_namespace);

  const std::shared_ptr<Context> context_;
  const std::shared_ptr<dds::Participant> participant_;
  dds::GraphPublisher* const graph_;  // owned by participant_
  const dds::GraphPublisher::NodeId graph_id_;
  const std::string name_;
  const std::string namespace_;
  std::vector<std::shared_ptr<Waitable>> waitables_;
};

}  // namespace kestrun::ros

#endif  // KESTRUN_ROS_RCL_NODE_H_
