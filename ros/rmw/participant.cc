/*
 * Creates DDS participants that carry ROS "enclave=/;" user data, with all participants of one
 * domain id sharing a reference-counted, process-wide domain entry. It also derives GIDs from DDS
 * GUIDs, hands out endpoint ids, and builds the GraphPublisher on first use. Create acquires the
 * domain before the participant, and each failure after that releases it again. The destructor
 * tears down in reverse: graph writer, then participant, then the domain reference.
 */
#include "ros/rmw/participant.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "absl/strings/str_cat.h"
#include "robot_libs/base/status_macros.h"
#include "ros/rmw/graph.h"
#include "ros/rmw/qos.h"
#include "ros/rmw/raw_type.h"

namespace kestrun::ros::dds {
namespace {

// DomainConfig puts this Cyclone XML fragment, which selects the loopback interface, in front of
// any CYCLONEDDS_URI value.
constexpr char kLoopbackOnly[] =
    "<CycloneDDS><Domain><General><Interfaces><NetworkInterface address=\"127.0.0.1\"/></Interfaces></General>"
    "</Domain></CycloneDDS>";

constexpr char kEnclave[] = "enclave=/;";

// The domains this process created, shared by all participants in them: a
// Cyclone domain exists once per process and id.
struct DomainRef {
  Entity handle;  // none: the domain was there already and is not ours
  // Counted up by AcquireDomain and down by ReleaseDomain; the entry is erased when it reaches
  // zero.
  int participants = 0;
};
ABSL_CONST_INIT absl::Mutex domains_mu(absl::kConstInit);
// The map is created on the first call and never deleted, so it stays usable from destructors that
// run at exit.
std::map<uint32_t, DomainRef>& Domains() ABSL_EXCLUSIVE_LOCKS_REQUIRED(domains_mu) {
  static auto* domains = new std::map<uint32_t, DomainRef>;
  return *domains;
}

absl::Status AcquireDomain(uint32_t domain_id) {
  absl::MutexLock lock(&domains_mu);
  auto it = Domains().find(domain_id);
  if (it == Domains().end()) {
    // The environment is read only the first time an id is seen; later changes to it do not affect
    // an existing entry.
    const std::string config = DomainConfig(std::getenv("ROS_LOCALHOST_ONLY"), std::getenv("CYCLONEDDS_URI"));
    const dds_entity_t domain = dds_create_domain(domain_id, config.c_str());
    // PRECONDITION_NOT_MET is accepted: the entry then stores handle 0, so it is counted but the
    // domain is not owned.
    if (domain < 0 && domain != DDS_RETCODE_PRECONDITION_NOT_MET) {
      return absl::InternalError(absl::StrCat("cannot create DDS domain ", domain_id, ": ", RetcodeText(domain)));
    }
    it = Domains().emplace(domain_id, DomainRef{Entity(domain > 0 ? domain : 0), 0}).first;
  }
  ++it->second.participants;
  return absl::OkStatus();
}

void ReleaseDomain(uint32_t domain_id) {
  absl::MutexLock lock(&domains_mu);
  auto it = Domains().find(domain_id);
  // An unknown id is ignored. With two participants, the first release leaves a count of 1 and the
  // second erases the entry.
  if (it == Domains().end() || --it->second.participants > 0) return;
  Domains().erase(it);  // deletes the domain when it is ours
}

}  // namespace

// "1" with a URI gives the loopback fragment followed by that URI; any other value, such as
// "true", counts as unset.
std::string DomainConfig(const char* localhost_only, const char* cyclonedds_uri) {
  std::string config;
  if (localhost_only != nullptr && std::strcmp(localhost_only, "1") == 0) config = kLoopbackOnly;
  if (cyclonedds_uri != nullptr) config += cyclonedds_uri;
  return config;
}

// The 16 GUID bytes fill the front of a zeroed 24-byte Gid, and the last 8 bytes stay zero.
absl::StatusOr<Gid> EntityGid(dds_entity_t entity) {
  dds_guid_t guid;
  const dds_return_t rc = dds_get_guid(entity, &guid);
  if (rc < 0) return absl::InternalError(absl::StrCat("cannot get DDS GUID: ", RetcodeText(rc)));
  Gid gid{};
  std::memcpy(gid.data(), guid.v, sizeof guid.v);
  return gid;
}

absl::StatusOr<std::shared_ptr<Participant>> Participant::Create(uint32_t domain_id) {
  KESTRUN_RETURN_IF_ERROR(AcquireDomain(domain_id));
  const QosPtr qos = NewQos();
  // strlen leaves out the terminating NUL, so the user data is exactly the 10 characters of
  // kEnclave.
  dds_qset_userdata(qos.get(), kEnclave, std::strlen(kEnclave));
  Entity handle(dds_create_participant(domain_id, qos.get(), nullptr));
  if (!handle.valid()) {
    // The domain reference taken above is released on every failure path.
    ReleaseDomain(domain_id);
    return absl::InternalError(
        absl::StrCat("cannot create DDS participant in domain ", domain_id, ": ", RetcodeText(handle.get())));
  }
  auto gid = EntityGid(handle.get());
  if (!gid.ok()) {
    handle.Reset();  // the participant goes before its domain
    ReleaseDomain(domain_id);
    return gid.status();
  }
  return std::shared_ptr<Participant>(new Participant(domain_id, std::move(handle), *gid));
}

Participant::Participant(uint32_t domain_id, Entity handle, const Gid& gid)
    : domain_id_(domain_id), handle_(std::move(handle)), gid_(gid) {}

Participant::~Participant() {
  // The graph's writer, then the participant, then (when it was the last
  // participant in it) the domain.
  graph_.reset();
  handle_.Reset();
  ReleaseDomain(domain_id_);
}

std::string Participant::NewEndpointId() {
  // The GUID prefix tells the participant, the counter the endpoint pair.
  std::string id;
  // Each of the first 12 GID bytes is printed in lowercase hex without padding, followed by a dot:
  // bytes 0x01 0xab give "1.ab.". The 4-char buffer fits two digits, the dot and the NUL.
  char part[4];
  for (size_t i = 0; i < 12; ++i) {
    std::snprintf(part, sizeof part, "%x.", gid_[i]);
    id += part;
  }
  // fetch_add gives concurrent callers distinct numbers; adding 1 makes the first suffix "1".
  return absl::StrCat(id, absl::Hex(next_endpoint_.fetch_add(1) + 1));
}

// The lock makes concurrent first callers create a single writer. On failure graph_ stays null and
// the next call tries again. The returned pointer is still owned by this participant.
absl::StatusOr<GraphPublisher*> Participant::graph() {
  absl::MutexLock lock(&graph_mu_);
  if (graph_ == nullptr) {
    KESTRUN_ASSIGN_OR_RETURN(auto graph, GraphPublisher::Create(handle_.get(), gid_));
    graph_ = std::move(graph);
  }
  return graph_.get();
}

}  // namespace kestrun::ros::dds
