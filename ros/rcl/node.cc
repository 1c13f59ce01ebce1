/*
 * Creates a node by checking its name and namespace, acquiring the context's participant and
 * registering the node in that participant's graph publisher. The node then holds waitables until
 * it is destroyed. Spin builds a waitset with the SpinContext's guard condition at attachment 0
 * and each waitable at its index plus one, then executes the triggered waitables until the context
 * is cancelled or waiting fails. Cancel, from any thread, sets the flag and triggers the guard so
 * a blocked wait returns.
 */
#include "ros/rcl/node.h"

#include "absl/strings/str_cat.h"
#include "dds/dds.h"
#include "robot_libs/base/status_macros.h"
#include "robot_libs/log/log.h"
#include "ros/rcl/names.h"
#include "ros/rmw/raw_type.h"

namespace kestrun::ros {

// If the guard cannot be created, guard_ keeps the error code, and Spin reports it instead of
// spinning.
SpinContext::SpinContext() : guard_(dds_create_guardcondition(DDS_CYCLONEDDS_HANDLE)) {}

SpinContext::~SpinContext() = default;

void SpinContext::Cancel() {
  // The flag is set before the guard is triggered, so a Spin woken by the guard already sees
  // cancelled() as true.
  cancelled_.store(true);
  if (guard_.valid()) dds_set_guardcondition(guard_.get(), true);
}

absl::StatusOr<std::unique_ptr<Node>> Node::Create(std::shared_ptr<Context> context, std::string_view name,
                                                   std::string_view node_namespace) {
  // Name and namespace errors are returned before AcquireParticipant, so a bad name never joins a
  // DDS domain.
  if (context == nullptr) return absl::InvalidArgumentError("invalid context");
  KESTRUN_RETURN_IF_ERROR(ValidateNodeName(name));
  KESTRUN_ASSIGN_OR_RETURN(auto ns, NormalizeNamespace(node_namespace));
  KESTRUN_ASSIGN_OR_RETURN(auto participant, context->AcquireParticipant());
  KESTRUN_ASSIGN_OR_RETURN(auto graph, participant->graph());
  // The node is registered under the normalized namespace, so "robot" is announced as "/robot".
  KESTRUN_ASSIGN_OR_RETURN(auto id, graph->AddNode(ns, std::string(name)));
  // The constructor is private, so std::make_unique cannot reach it.
  return std::unique_ptr<Node>(
      new Node(std::move(context), std::move(participant), graph, id, std::string(name), std::move(ns)));
}

Node::Node(std::shared_ptr<Context> context, std::shared_ptr<dds::Participant> participant,
           dds::GraphPublisher* graph, dds::GraphPublisher::NodeId graph_id, std::string name,
           std::string node_namespace)
    : context_(std::move(context)),
      participant_(std::move(participant)),
      graph_(graph),
      graph_id_(graph_id),
      name_(std::move(name)),
      namespace_(std::move(node_namespace)) {}

Node::~Node() {
  // The node drops its references to its waitables first, so waitables owned only by the node are
  // destroyed, and their endpoints removed, before the node's own graph entry goes.
  waitables_.clear();
  // A destructor cannot return the failure, so it is only logged.
  if (auto st = graph_->RemoveNode(graph_id_); !st.ok()) log::Debugf("removing node %s from the graph: %v", name_, st);
}

void Node::AddWaitable(std::shared_ptr<Waitable> waitable) { waitables_.push_back(std::move(waitable)); }

absl::Status Node::Spin(SpinContext& context) {
  if (!context.guard_.valid()) {
    return absl::InternalError(
        absl::StrCat("cannot create the spin guard condition: ", dds::RetcodeText(context.guard_.get())));
  }
  // The waitset is owned by an Entity, so it is deleted on every return path.
  const dds::Entity waitset_owner(dds_create_waitset(DDS_CYCLONEDDS_HANDLE));
  const dds_entity_t waitset = waitset_owner.get();
  // A negative handle is the DDS error code from creation.
  if (waitset < 0) return absl::InternalError(absl::StrCat("cannot create a waitset: ", dds::RetcodeText(waitset)));
  absl::Status result = absl::OkStatus();
  // Attachment 0 is the guard; waitable i is attached as i + 1.
  dds_return_t rc = dds_waitset_attach(waitset, context.guard_.get(), 0);
  // The count survives across loop iterations, so each pass attaches only waitables added since
  // the previous wait.
  size_t attached = 0;
  std::vector<dds_attach_t> triggered;
  while (rc >= 0 && !context.cancelled()) {
    // A handler may create further entities on this node.
    for (; rc >= 0 && attached < waitables_.size(); ++attached) {
      rc = dds_waitset_attach(waitset, waitables_[attached]->condition().get(), static_cast<dds_attach_t>(attached + 1));
    }
    if (rc < 0) break;
    // One slot for the guard plus one per attached waitable.
    triggered.resize(attached + 1);
    // The wait has no timeout; only the guard or a waitable's condition ends it.
    rc = dds_waitset_wait(waitset, triggered.data(), triggered.size(), DDS_INFINITY);
    if (rc < 0 || context.cancelled()) break;
    // The count is clamped to the buffer size before indexing triggered.
    const size_t count = static_cast<size_t>(rc) < triggered.size() ? static_cast<size_t>(rc) : triggered.size();
    // Ready waitables are copied out before any of them runs. Execute may add waitables, which can
    // reallocate waitables_, and the copies keep each ready one alive.
    std::vector<std::shared_ptr<Waitable>> ready;
    for (size_t i = 0; i < count; ++i) {
      // Attachment 0 is the guard and is skipped. An attachment of 3, for example, maps to
      // waitables_[2].
      if (triggered[i] > 0) ready.push_back(waitables_[static_cast<size_t>(triggered[i]) - 1]);
    }
    for (const auto& w : ready) {
      // Cancellation is also checked between executions, so a Cancel during a batch skips the rest
      // of that batch.
      if (context.cancelled()) break;
      w->Execute();
    }
  }
  // Leaving the loop through cancellation keeps OK; only a DDS error code becomes the result.
  if (rc < 0) result = absl::InternalError(absl::StrCat("waiting for work failed: ", dds::RetcodeText(rc)));
  return result;
}

}  // namespace kestrun::ros
