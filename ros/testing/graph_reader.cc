/*
 * Reads the ros_discovery_info topic through a raw DDS reader for tests. Create makes the topic
 * and a keep-all, transient-local reader on the given participant. WaitFor polls TakeRaw every 10
 * ms until its deadline and returns the first decoded sample that the caller's predicate accepts.
 * Decode deserializes the CDR bytes through the participant-entities-info member table and copies
 * gids, names and the writer's participant key out into plain values.
 */
#include "ros/testing/graph_reader.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "dds/dds.h"
#include "robot_libs/base/status_macros.h"
#include "ros/cdr/cdr.h"
#include "ros/rmw/graph.h"
#include "ros/rmw/names.h"
#include "ros/rmw/qos.h"
#include "ros/rmw/raw_type.h"

namespace kestrun::ros::testing {
namespace {

// Copies the first 24 bytes of each gid; the vector is sized up front, so every index is already
// valid.
std::vector<dds::Gid> Gids(const dds::GidSequence& seq) {
  std::vector<dds::Gid> out(seq.size);
  for (size_t i = 0; i < seq.size; ++i) std::memcpy(out[i].data(), seq.data[i].data, 24);
  return out;
}

// Size 0 gives an empty string without reading data, so a text whose data is null also converts.
std::string Text(const rosidl_runtime_c__String& s) { return s.size == 0 ? "" : std::string(s.data, s.size); }

absl::StatusOr<GraphSample> Decode(dds_entity_t reader, const dds::TakenSample& taken) {
  GraphSample out;
  out.bytes = taken.bytes;
  const dds::ParticipantEntitiesInfoPtr rec = dds::NewParticipantEntitiesInfo();
  KESTRUN_RETURN_IF_ERROR(cdr::Deserialize(dds::kParticipantEntitiesInfoMembers, taken.bytes, rec.get()));
  std::memcpy(out.gid.data(), rec->gid.data, 24);
  for (size_t i = 0; i < rec->node_entities_info_seq.size; ++i) {
    const dds::NodeEntitiesInfoRecord& n = rec->node_entities_info_seq.data[i];
    out.nodes.push_back(
        GraphNode{Text(n.node_namespace), Text(n.node_name), Gids(n.reader_gid_seq), Gids(n.writer_gid_seq)});
  }
  // The writer's participant comes from discovery, not from the sample; with no matched
  // publication, writer_participant keeps its zeros, otherwise the 16-byte key fills its front.
  if (const dds::EndpointDataPtr ep{dds_get_matched_publication_data(reader, taken.info.publication_handle)}) {
    std::memcpy(out.writer_participant.data(), ep->participant_key.v, 16);
  }
  return out;
}

}  // namespace

absl::StatusOr<std::unique_ptr<GraphReader>> GraphReader::Create(std::shared_ptr<dds::Participant> participant) {
  std::unique_ptr<GraphReader> r(new GraphReader(participant));
  auto topic = dds::CreateRawTopic(participant->handle(), dds::kGraphTopicName,
                                   dds::DdsTypeName(dds::kParticipantEntitiesInfoMembers));
  if (!topic.ok()) return topic.status();
  r->topic_ = dds::Entity(*topic);
  QosProfile profile;
  // Keep-all history with transient-local durability lets samples published before this reader
  // existed still arrive, and keeps queued samples from being replaced before WaitFor takes them.
  profile.history = HistoryPolicy::kKeepAll;
  profile.durability = DurabilityPolicy::kTransientLocal;
  r->reader_ = dds::Entity(
      dds_create_reader(participant->handle(), r->topic_.get(), dds::ReaderQos(profile, "").get(), nullptr));
  if (!r->reader_.valid()) return absl::InternalError("cannot create the ros_discovery_info reader");
  return r;
}

GraphReader::~GraphReader() = default;

absl::StatusOr<GraphSample> GraphReader::WaitFor(const std::function<bool(const GraphSample&)>& accept,
                                                 absl::Duration timeout) {
  // The deadline is checked before each take, so a zero timeout returns DeadlineExceeded at once.
  const absl::Time deadline = absl::Now() + timeout;
  while (absl::Now() < deadline) {
    KESTRUN_ASSIGN_OR_RETURN(auto taken, dds::TakeRaw(reader_.get()));
    if (!taken.has_value()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (!taken->info.valid_data) continue;
    KESTRUN_ASSIGN_OR_RETURN(auto sample, Decode(reader_.get(), *taken));
    if (accept(sample)) return sample;
  }
  return absl::DeadlineExceededError("no matching ros_discovery_info sample");
}

}  // namespace kestrun::ros::testing
