// Quality of service of ROS endpoints and its DDS form.
#ifndef KESTRUN_ROS_RMW_QOS_H_
#define KESTRUN_ROS_RMW_QOS_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "absl/time/time.h"
#include "dds/dds.h"

namespace kestrun::ros {

enum class HistoryPolicy { kSystemDefault, kKeepLast, kKeepAll };
enum class ReliabilityPolicy { kSystemDefault, kReliable, kBestEffort };
enum class DurabilityPolicy { kSystemDefault, kTransientLocal, kVolatile };
enum class LivelinessPolicy { kSystemDefault, kAutomatic, kManualByTopic };

// A zero duration means "not set", which DDS takes as infinite.
struct QosProfile {
  HistoryPolicy history = HistoryPolicy::kKeepLast;
  size_t depth = 10;
  ReliabilityPolicy reliability = ReliabilityPolicy::kReliable;
  DurabilityPolicy durability = DurabilityPolicy::kVolatile;
  absl::Duration deadline = absl::ZeroDuration();
  absl::Duration lifespan = absl::ZeroDuration();
  LivelinessPolicy liveliness = LivelinessPolicy::kSystemDefault;
  absl::Duration liveliness_lease_duration = absl::ZeroDuration();

  // The client library's default for services: keep last 10, reliable,
  // volatile, everything else left at its default.
  static QosProfile ServicesDefault() { return QosProfile{}; }
};

namespace dds {

struct QosDeleter {
  void operator()(dds_qos_t* qos) const { dds_delete_qos(qos); }
};
using QosPtr = std::unique_ptr<dds_qos_t, QosDeleter>;

// A new, empty DDS QoS that deletes itself.
inline QosPtr NewQos() { return QosPtr(dds_create_qos()); }

// DDS QoS of a reader or writer with `profile`, XCDR1 data representation and,
// when `user_data` is not empty, that user data. Writers never dispose
// automatically.
QosPtr ReaderQos(const QosProfile& profile, std::string_view user_data);
QosPtr WriterQos(const QosProfile& profile, std::string_view user_data);

// The value of `key` in user data of the form "key=value;key2=value2;".
std::optional<std::string> UserDataValue(std::string_view user_data, std::string_view key);
// The user data of an endpoint's QoS as text (empty when there is none).
std::string UserData(const dds_qos_t* qos);

}  // namespace dds
}  // namespace kestrun::ros

#endif  // KESTRUN_ROS_RMW_QOS_H_
