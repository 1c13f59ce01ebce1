// The ROS context: parsed arguments, domain id and clock type, and the DDS
// participant that the context's nodes share.
#ifndef KESTRUN_ROS_RCL_CONTEXT_H_
#define KESTRUN_ROS_RCL_CONTEXT_H_

#include <cstddef>
#include <memory>

#include "absl/base/thread_annotations.h"
#include "absl/status/statusor.h"
#include "absl/synchronization/mutex.h"
#include "ros/rcl/arguments.h"
#include "ros/rmw/participant.h"

namespace kestrun::ros {

// The domain id from the text of ROS_DOMAIN_ID (null when unset): an unsigned
// decimal number of at most 8 bits. Unset, empty or anything but plain decimal
// digits gives 0; a number above 255 gives 255.
size_t DomainIdFromEnv(const char* text);

enum class ClockType { kSystemTime, kRosTime, kSteadyTime };

struct ContextOptions {
  ClockType clock_type = ClockType::kSystemTime;
  size_t domain_id = 0;
};

class Context {
 public:
  // Nothing touches the network yet: the DDS domain and participant come
  // with the first node.
  static absl::StatusOr<std::shared_ptr<Context>> Init(const Arguments& arguments, const ContextOptions& options);

  const Arguments& arguments() const { return arguments_; }
  ClockType clock_type() const { return options_.clock_type; }
  size_t domain_id() const { return options_.domain_id; }

  // The participant of this context, created when no node holds it (the
  // context itself keeps no reference). Fails when the domain id is one that
  // Cyclone DDS refuses.
  absl::StatusOr<std::shared_ptr<dds::Participant>> AcquireParticipant();

 private:
  Context(const Arguments& arguments, const ContextOptions& options) : arguments_(arguments), options_(options) {}

  const Arguments arguments_;
  const ContextOptions options_;
  absl::Mutex mu_;
  std::weak_ptr<dds::Participant> participant_ ABSL_GUARDED_BY(mu_);
};

}  // namespace kestrun::ros

#endif  // KESTRUN_ROS_RCL_CONTEXT_H_
