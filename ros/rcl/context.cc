/*
 * Turns ROS_DOMAIN_ID text into a bounded domain id and lets a Context hand out one shared DDS
 * participant, created lazily and reused while any caller still holds it.
 */
#include "ros/rcl/context.h"

#include <cstdint>

#include "absl/strings/str_cat.h"
#include "robot_libs/base/status_macros.h"

namespace kestrun::ros {

size_t DomainIdFromEnv(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  size_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
    value = value * 10 + static_cast<size_t>(*p - '0');
    // "300" goes 3, 30, 300 and is pinned to 256, so later digits cannot overflow and the final
    // check maps it to 255.
    if (value > 255) value = 256;  // saturate; keeps going to reject later non-digits
  }
  return value > 255 ? 255 : value;
}

absl::StatusOr<std::shared_ptr<Context>> Context::Init(const Arguments& arguments, const ContextOptions& options) {
  return std::shared_ptr<Context>(new Context(arguments, options));
}

absl::StatusOr<std::shared_ptr<dds::Participant>> Context::AcquireParticipant() {
  absl::MutexLock lock(&mu_);
  // Holding mu_ across the lock and the creation keeps two callers from making two participants;
  // once all holders drop it the weak pointer expires and the next call creates a fresh one.
  if (auto existing = participant_.lock()) return existing;
  // UINT32_MAX is Cyclone's "default domain"; a context always names its own.
  if (options_.domain_id >= UINT32_MAX) {
    return absl::InvalidArgumentError(absl::StrCat("domain id ", options_.domain_id, " is out of range"));
  }
  KESTRUN_ASSIGN_OR_RETURN(auto participant, dds::Participant::Create(static_cast<uint32_t>(options_.domain_id)));
  participant_ = participant;
  return participant;
}

}  // namespace kestrun::ros
