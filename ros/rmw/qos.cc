/*
 * Turns a QosProfile into DDS QoS objects. CommonQos sets the policies readers and writers share,
 * and WriterQos adds the writer-only ones. Policies left at kSystemDefault are not set, so DDS
 * keeps its own default. Two helpers read "key=value;" user data back out of a received QoS.
 */
#include "ros/rmw/qos.h"

namespace kestrun::ros::dds {
namespace {

// Zero ("not set") and infinite both become DDS_INFINITY; any other value becomes nanoseconds, so
// 1.5 s gives 1500000000.
dds_duration_t ToDds(absl::Duration d) {
  if (d == absl::ZeroDuration() || d == absl::InfiniteDuration()) return DDS_INFINITY;
  return absl::ToInt64Nanoseconds(d);
}

QosPtr CommonQos(const QosProfile& p, std::string_view user_data) {
  QosPtr qos = NewQos();
  switch (p.history) {
    case HistoryPolicy::kKeepLast:
      // A depth of 0 becomes 1, so keep-last never asks for an empty history.
      dds_qset_history(qos.get(), DDS_HISTORY_KEEP_LAST, static_cast<int32_t>(p.depth > 0 ? p.depth : 1));
      break;
    case HistoryPolicy::kKeepAll:
      dds_qset_history(qos.get(), DDS_HISTORY_KEEP_ALL, DDS_LENGTH_UNLIMITED);
      break;
    case HistoryPolicy::kSystemDefault:
      break;
  }
  switch (p.reliability) {
    case ReliabilityPolicy::kReliable:
      // A reliable writer may block for an unbounded time.
      dds_qset_reliability(qos.get(), DDS_RELIABILITY_RELIABLE, DDS_INFINITY);
      break;
    case ReliabilityPolicy::kBestEffort:
      dds_qset_reliability(qos.get(), DDS_RELIABILITY_BEST_EFFORT, 0);
      break;
    case ReliabilityPolicy::kSystemDefault:
      break;
  }
  switch (p.durability) {
    case DurabilityPolicy::kVolatile:
      dds_qset_durability(qos.get(), DDS_DURABILITY_VOLATILE);
      break;
    case DurabilityPolicy::kTransientLocal:
      dds_qset_durability(qos.get(), DDS_DURABILITY_TRANSIENT_LOCAL);
      break;
    case DurabilityPolicy::kSystemDefault:
      break;
  }
  dds_qset_deadline(qos.get(), ToDds(p.deadline));
  // Only kManualByTopic differs: kSystemDefault and kAutomatic both give AUTOMATIC, and the lease
  // is always set, infinite when zero.
  dds_qset_liveliness(qos.get(),
                      p.liveliness == LivelinessPolicy::kManualByTopic ? DDS_LIVELINESS_MANUAL_BY_TOPIC
                                                                       : DDS_LIVELINESS_AUTOMATIC,
                      ToDds(p.liveliness_lease_duration));
  // Offering only XCDR1 matches the raw sertype, which allows XCDR1 alone.
  const dds_data_representation_id_t xcdr1 = DDS_DATA_REPRESENTATION_XCDR1;
  dds_qset_data_representation(qos.get(), 1, &xcdr1);
  if (!user_data.empty()) dds_qset_userdata(qos.get(), user_data.data(), user_data.size());
  return qos;
}

}  // namespace

QosPtr ReaderQos(const QosProfile& profile, std::string_view user_data) { return CommonQos(profile, user_data); }

QosPtr WriterQos(const QosProfile& profile, std::string_view user_data) {
  QosPtr qos = CommonQos(profile, user_data);
  dds_qset_lifespan(qos.get(), ToDds(profile.lifespan));
  // With false, unregistering an instance does not also dispose it.
  dds_qset_writer_data_lifecycle(qos.get(), false);
  return qos;
}

// Items are split at ';' and each at its first '=', so a value may itself contain '='. The first
// matching key wins, and items without '=' are skipped. For "enclave=/;foo", the key "enclave"
// gives "/" and the key "foo" gives nullopt.
std::optional<std::string> UserDataValue(std::string_view user_data, std::string_view key) {
  size_t pos = 0;
  while (pos < user_data.size()) {
    size_t end = user_data.find(';', pos);
    if (end == std::string_view::npos) end = user_data.size();
    const std::string_view item = user_data.substr(pos, end - pos);
    const size_t eq = item.find('=');
    if (eq != std::string_view::npos && item.substr(0, eq) == key) return std::string(item.substr(eq + 1));
    pos = end + 1;
  }
  return std::nullopt;
}

std::string UserData(const dds_qos_t* qos) {
  void* value = nullptr;
  size_t size = 0;
  // A null QoS, no user data, or a null buffer all read as empty.
  if (qos == nullptr || !dds_qget_userdata(qos, &value, &size) || value == nullptr) return "";
  std::string out(static_cast<const char*>(value), size);
  // The buffer returned by dds_qget_userdata is released after its size bytes, NULs included, are
  // copied into out.
  dds_free(value);
  return out;
}

}  // namespace kestrun::ros::dds
