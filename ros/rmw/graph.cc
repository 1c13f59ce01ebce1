/*
 * Keeps a participant's ROS nodes, with the reader and writer GIDs of each, under one mutex. After
 * every change it rebuilds a complete ParticipantEntitiesInfo record from that list and writes it
 * as one serialized sample on ros_discovery_info. The member tables give the generic message
 * create/destroy and CDR serializer the record layouts, so their offsets and counts must match the
 * structs in graph.h. Create makes a raw topic and a depth-1 transient-local writer. Each public
 * mutator takes the lock, edits nodes_, then calls PublishLocked.
 */
#include "ros/rmw/graph.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "absl/strings/str_cat.h"
#include "robot_libs/base/status_macros.h"
#include "ros/cdr/cdr.h"
#include "ros/rmw/names.h"
#include "ros/rmw/qos.h"
#include "ros/rmw/raw_type.h"

namespace kestrun::ros::dds {
namespace {

// A Gid is a fixed array of 24 chars stored inline in GidRecord::data, which matches the 24-byte
// Gid, so it needs no nested type.
const ros_MessageMember kGidMembers[] = {
    {"data", ros_TYPE_CHAR, ros_ARRAY_FIXED, 24, 0, offsetof(GidRecord, data), nullptr, nullptr},
};
// The member count of 1 must equal the entries of kGidMembers; this description is the element
// type of both GID sequences below.
const ros_MessageMembers kGid = {"rmw_dds_common", "msg", "Gid", 1, sizeof(GidRecord), kGidMembers};

// Both strings carry the bound 256, matching string<=256 in the record; both sequences are
// unbounded and use kGid as their element description.
const ros_MessageMember kNodeEntitiesInfoMembers[] = {
    {"node_namespace", ros_TYPE_STRING, ros_ARRAY_NONE, 0, 256, offsetof(NodeEntitiesInfoRecord, node_namespace),
     nullptr, nullptr},
    {"node_name", ros_TYPE_STRING, ros_ARRAY_NONE, 0, 256, offsetof(NodeEntitiesInfoRecord, node_name), nullptr,
     nullptr},
    {"reader_gid_seq", ros_TYPE_MESSAGE, ros_ARRAY_SEQUENCE, 0, 0, offsetof(NodeEntitiesInfoRecord, reader_gid_seq),
     &kGid, nullptr},
    {"writer_gid_seq", ros_TYPE_MESSAGE, ros_ARRAY_SEQUENCE, 0, 0, offsetof(NodeEntitiesInfoRecord, writer_gid_seq),
     &kGid, nullptr},
};
// The member count 4 must stay equal to the number of entries in kNodeEntitiesInfoMembers.
const ros_MessageMembers kNodeEntitiesInfo = {"rmw_dds_common", "msg", "NodeEntitiesInfo", 4,
                                              sizeof(NodeEntitiesInfoRecord), kNodeEntitiesInfoMembers};

// The participant's own GID sits inline, followed by one NodeEntitiesInfo record per node.
const ros_MessageMember kParticipantEntitiesInfoMemberList[] = {
    {"gid", ros_TYPE_MESSAGE, ros_ARRAY_NONE, 0, 0, offsetof(ParticipantEntitiesInfoRecord, gid), &kGid, nullptr},
    {"node_entities_info_seq", ros_TYPE_MESSAGE, ros_ARRAY_SEQUENCE, 0, 0,
     offsetof(ParticipantEntitiesInfoRecord, node_entities_info_seq), &kNodeEntitiesInfo, nullptr},
};

// Copies gid.size() bytes, which is 24, so the whole record is written; the uint8_t bytes land in
// signed char with their bits unchanged.
void SetGid(GidRecord& rec, const Gid& gid) { std::memcpy(rec.data, gid.data(), gid.size()); }

// For a non-empty list, allocates exactly gids.size() zeroed entries (size == capacity) and copies
// each GID in. An empty list leaves seq as it was and still succeeds. Returns false only when
// calloc fails.
bool FillGids(GidSequence& seq, const std::vector<Gid>& gids) {
  if (gids.empty()) return true;
  seq.data = static_cast<GidRecord*>(std::calloc(gids.size(), sizeof(GidRecord)));
  if (seq.data == nullptr) return false;
  // Size and capacity are set only after the allocation succeeded, so seq never has a nonzero size
  // with null data.
  seq.size = seq.capacity = gids.size();
  for (size_t i = 0; i < gids.size(); ++i) SetGid(seq.data[i], gids[i]);
  return true;
}

// Every copy of each GID in gids is erased from `from`; GIDs not present are ignored. The check is
// a linear scan, so 3 entries against 2 GIDs take up to 6 comparisons.
void RemoveAll(std::vector<Gid>& from, const std::vector<Gid>& gids) {
  from.erase(std::remove_if(from.begin(), from.end(),
                            [&](const Gid& g) { return std::find(gids.begin(), gids.end(), g) != gids.end(); }),
             from.end());
}

}  // namespace

// Outside the anonymous namespace because graph.h declares it extern for the deleter and
// NewParticipantEntitiesInfo.
const ros_MessageMembers kParticipantEntitiesInfoMembers = {
    "rmw_dds_common", "msg", "ParticipantEntitiesInfo", 2, sizeof(ParticipantEntitiesInfoRecord),
    kParticipantEntitiesInfoMemberList};

absl::StatusOr<std::unique_ptr<GraphPublisher>> GraphPublisher::Create(dds_entity_t participant,
                                                                       const Gid& participant_gid) {
  // The DDS type name comes out as "rmw_dds_common::msg::dds_::ParticipantEntitiesInfo_".
  KESTRUN_ASSIGN_OR_RETURN(auto topic_handle,
                           CreateRawTopic(participant, kGraphTopicName, DdsTypeName(kParticipantEntitiesInfoMembers)));
  Entity topic(topic_handle);
  // History stays keep-last and reliability stays reliable, the profile defaults; depth 1 with
  // transient local means a late reader gets only the latest full graph.
  QosProfile profile;
  profile.depth = 1;
  profile.durability = DurabilityPolicy::kTransientLocal;
  const QosPtr qos = WriterQos(profile, "");
  Entity writer(dds_create_writer(participant, topic.get(), qos.get(), nullptr));
  // When creation fails, the handle holds the negative DDS return code, which RetcodeText turns
  // into text.
  if (!writer.valid()) {
    return absl::InternalError(
        absl::StrCat("cannot create the writer of ", kGraphTopicName, ": ", RetcodeText(writer.get())));
  }
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<GraphPublisher>(new GraphPublisher(std::move(topic), std::move(writer), participant_gid));
}

GraphPublisher::GraphPublisher(Entity topic, Entity writer, const Gid& participant_gid)
    : topic_(std::move(topic)), writer_(std::move(writer)), participant_gid_(participant_gid) {}

GraphPublisher::~GraphPublisher() = default;

// Ids come from next_id_, start at 1, and are never reused, not even after RemoveNode.
absl::StatusOr<GraphPublisher::NodeId> GraphPublisher::AddNode(const std::string& node_namespace,
                                                               const std::string& node_name) {
  absl::MutexLock lock(&mu_);
  const NodeId id = next_id_++;
  nodes_.push_back(Node{id, node_namespace, node_name, {}, {}});
  // If the publish fails, the node is dropped again so nodes_ is as it was before the call; the id
  // stays used up.
  if (auto st = PublishLocked(); !st.ok()) {
    nodes_.pop_back();
    return st;
  }
  return id;
}

// An unknown id erases nothing, yet the unchanged graph is still republished.
absl::Status GraphPublisher::RemoveNode(NodeId node) {
  absl::MutexLock lock(&mu_);
  nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(), [&](const Node& n) { return n.id == node; }),
               nodes_.end());
  return PublishLocked();
}

// There is no duplicate check, so adding a GID twice lists it twice. An unknown node id changes
// nothing but still republishes. If the publish fails, the added GIDs stay in nodes_.
absl::Status GraphPublisher::AddEndpoints(NodeId node, const std::vector<Gid>& readers,
                                          const std::vector<Gid>& writers) {
  absl::MutexLock lock(&mu_);
  for (Node& n : nodes_) {
    if (n.id != node) continue;
    n.readers.insert(n.readers.end(), readers.begin(), readers.end());
    n.writers.insert(n.writers.end(), writers.begin(), writers.end());
  }
  return PublishLocked();
}

// Every copy of each given GID is removed and GIDs not listed are ignored; the graph is
// republished either way.
absl::Status GraphPublisher::RemoveEndpoints(NodeId node, const std::vector<Gid>& readers,
                                             const std::vector<Gid>& writers) {
  absl::MutexLock lock(&mu_);
  for (Node& n : nodes_) {
    if (n.id != node) continue;
    RemoveAll(n.readers, readers);
    RemoveAll(n.writers, writers);
  }
  return PublishLocked();
}

// Builds a fresh record on every call. For example, two nodes where the first has one reader give
// a sequence of size 2; the first entry gets a reader_gid_seq of size 1 and its writer_gid_seq is
// left as calloc made it.
absl::Status GraphPublisher::PublishLocked() {
  const ParticipantEntitiesInfoPtr owner = NewParticipantEntitiesInfo();
  ParticipantEntitiesInfoRecord* const info = owner.get();
  if (info == nullptr) return absl::ResourceExhaustedError("out of memory");
  bool ok = true;
  SetGid(info->gid, participant_gid_);
  // With no nodes the sequence is left as NewParticipantEntitiesInfo made it, so a sample carrying
  // only the participant GID is still written.
  if (!nodes_.empty()) {
    auto& seq = info->node_entities_info_seq;
    seq.data = static_cast<NodeEntitiesInfoRecord*>(std::calloc(nodes_.size(), sizeof(NodeEntitiesInfoRecord)));
    ok = seq.data != nullptr;
    if (ok) seq.size = seq.capacity = nodes_.size();
    // The loop stops at the first failed allocation; owner still holds the partly filled record,
    // and its deleter runs on return.
    for (size_t i = 0; ok && i < nodes_.size(); ++i) {
      NodeEntitiesInfoRecord& rec = seq.data[i];
      ok = rosidl_runtime_c__String__assign(&rec.node_namespace, nodes_[i].node_namespace.c_str()) &&
           rosidl_runtime_c__String__assign(&rec.node_name, nodes_[i].node_name.c_str()) &&
           FillGids(rec.reader_gid_seq, nodes_[i].readers) && FillGids(rec.writer_gid_seq, nodes_[i].writers);
    }
  }
  // Starting as the out-of-memory error means any failed allocation above skips the write and
  // reports ResourceExhausted.
  absl::Status st = absl::ResourceExhaustedError("out of memory");
  if (ok) {
    auto bytes = cdr::Serialize(kParticipantEntitiesInfoMembers, info);
    st = bytes.ok() ? WriteRaw(writer_.get(), *bytes) : bytes.status();
  }
  // The code is kept and the message prefixed: "DDS write failed: X" becomes "cannot publish
  // ros_discovery_info: DDS write failed: X".
  if (!st.ok()) return absl::Status(st.code(), absl::StrCat("cannot publish ", kGraphTopicName, ": ", st.message()));
  return st;
}

}  // namespace kestrun::ros::dds
