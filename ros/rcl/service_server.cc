/*
 * Creates a service's DDS request reader and reply writer on a node's participant and lists them
 * in the node's graph entry. TakeRequest takes one raw sample, decodes the request header and
 * body, and builds a RequestId from the client's guid bytes, its sequence number and the local
 * handle of the client's writer. SendResponse uses that handle to check the client is still there.
 * It gives discovery a bounded moment to match the client's reply reader, paired by "clientid"
 * user data, before writing the encoded reply. The destructor takes the endpoints out of the graph
 * when they were added.
 */
#include "ros/rcl/service_server.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "absl/strings/str_cat.h"
#include "robot_libs/base/status_macros.h"
#include "robot_libs/log/log.h"
#include "ros/cdr/cdr.h"
#include "ros/rcl/names.h"
#include "ros/rmw/names.h"
#include "ros/rmw/participant.h"
#include "ros/rmw/raw_type.h"

namespace kestrun::ros {
namespace {

// Wraps a DDS return code as an internal error prefixed with what failed.
absl::Status DdsError(const std::string& what, dds_return_t rc) {
  return absl::InternalError(absl::StrCat(what, ": ", dds::RetcodeText(rc)));
}

// The user-data value `key` of the writer `handle` matched by `reader`, or
// nothing when that writer is no longer matched.
std::optional<std::optional<std::string>> MatchedWriterValue(dds_entity_t reader, dds_instance_handle_t handle,
                                                             std::string_view key) {
  // Null when the handle no longer names a matched writer.
  const dds::EndpointDataPtr ep(dds_get_matched_publication_data(reader, handle));
  if (ep == nullptr) return std::nullopt;
  // The outer optional is empty when the writer is gone. The inner one is empty when the writer is
  // matched but its user data has no such key.
  return dds::UserDataValue(dds::UserData(ep->qos), key);
}

}  // namespace

absl::StatusOr<std::shared_ptr<ServiceServer>> ServiceServer::Create(Node& node,
                                                                      const rosidl_service_type_support_t* type_support,
                                                                      std::string_view service_name,
                                                                      const QosProfile& qos) {
  // All four pointers are checked because Create and the later calls dereference the request and
  // response members.
  if (type_support == nullptr || type_support->members == nullptr || type_support->members->request == nullptr ||
      type_support->members->response == nullptr) {
    return absl::InvalidArgumentError("invalid service type support");
  }
  // A name that fails to expand fails Create before any DDS entity exists.
  KESTRUN_ASSIGN_OR_RETURN(auto name, ExpandServiceName(service_name, node.name(), node.node_namespace()));
  // The server owns each entity as soon as it is made, so an early return deletes whatever was
  // created. graph_ stays null until near the end, so the destructor does not remove endpoints
  // that were never listed.
  std::shared_ptr<ServiceServer> s(new ServiceServer(node.participant(), type_support, name));
  const ros_ServiceMembers& members = *type_support->members;
  const dds_entity_t participant = node.participant()->handle();

  KESTRUN_ASSIGN_OR_RETURN(auto request_topic, dds::CreateRawTopic(participant, dds::RequestTopicName(name),
                                                                    dds::DdsTypeName(*members.request)));
  s->request_topic_ = dds::Entity(request_topic);
  KESTRUN_ASSIGN_OR_RETURN(auto reply_topic, dds::CreateRawTopic(participant, dds::ReplyTopicName(name),
                                                                  dds::DdsTypeName(*members.response)));
  s->reply_topic_ = dds::Entity(reply_topic);

  // The reader and the writer carry the same user data, with one endpoint id shared by both.
  const std::string user_data = absl::StrCat("serviceid=", node.participant()->NewEndpointId(), ";");
  s->request_reader_ =
      dds::Entity(dds_create_reader(participant, s->request_topic_.get(), dds::ReaderQos(qos, user_data).get(), nullptr));
  // An invalid handle holds the DDS error code, which the error message reports.
  if (!s->request_reader_.valid()) {
    return DdsError("cannot create the request reader of " + name, s->request_reader_.get());
  }
  s->reply_writer_ =
      dds::Entity(dds_create_writer(participant, s->reply_topic_.get(), dds::WriterQos(qos, user_data).get(), nullptr));
  if (!s->reply_writer_.valid()) return DdsError("cannot create the reply writer of " + name, s->reply_writer_.get());
  // DDS_ANY_STATE makes the condition trigger for any sample held by the reader, whether read or
  // not.
  s->ready_condition_ = dds::Entity(dds_create_readcondition(s->request_reader_.get(), DDS_ANY_STATE));
  if (!s->ready_condition_.valid()) {
    return DdsError("cannot create the read condition of " + name, s->ready_condition_.get());
  }

  // These gids are listed in the graph now and removed again by the destructor.
  KESTRUN_ASSIGN_OR_RETURN(auto reader_gid, dds::EntityGid(s->request_reader_.get()));
  KESTRUN_ASSIGN_OR_RETURN(auto writer_gid, dds::EntityGid(s->reply_writer_.get()));
  s->reader_gid_ = reader_gid;
  s->writer_gid_ = writer_gid;
  s->graph_ = &node.graph();
  s->graph_node_ = node.graph_id();
  KESTRUN_RETURN_IF_ERROR(s->graph_->AddEndpoints(s->graph_node_, {s->reader_gid_}, {s->writer_gid_}));
  return s;
}

ServiceServer::ServiceServer(std::shared_ptr<dds::Participant> participant,
                             const rosidl_service_type_support_t* type_support, std::string name)
    : participant_(std::move(participant)), type_support_(type_support), name_(std::move(name)) {}

ServiceServer::~ServiceServer() {
  if (graph_ != nullptr) {
    if (auto st = graph_->RemoveEndpoints(graph_node_, {reader_gid_}, {writer_gid_}); !st.ok()) {
      log::Debugf("removing service %s from the graph: %v", name_, st);
    }
  }
}

// A taken sample is consumed whether or not it decodes.
absl::StatusOr<bool> ServiceServer::TakeRequest(ServiceInfo* info, void* request) {
  KESTRUN_ASSIGN_OR_RETURN(auto taken, dds::TakeRaw(request_reader_.get()));
  // No sample, or a sample without data such as a lifecycle notice, returns false.
  if (!taken.has_value() || !taken->info.valid_data) return false;
  const dds::TakenSample& sample = *taken;
  cdr::RequestHeader header;
  if (auto st = cdr::Deserialize(*type_support_->members->request, sample.bytes, &header, request); !st.ok()) {
    return st;
  }
  info->source_timestamp = sample.info.source_timestamp;
  info->received_timestamp = dds_time();
  info->request_id.sequence_number = header.seq;
  // Bytes 0 to 7 are the client's guid from the header. Bytes 8 to 15 are this process's handle of
  // the client's request writer, which SendResponse reads back.
  std::memcpy(info->request_id.writer_guid.data(), &header.guid, 8);
  std::memcpy(info->request_id.writer_guid.data() + 8, &sample.info.publication_handle, 8);
  return true;
}

bool ServiceServer::ReplyReaderMatched(const std::string& client_id) const {
  // A first call with no buffer returns the number of matched readers.
  const dds_return_t n = dds_get_matched_subscriptions(reply_writer_.get(), nullptr, 0);
  if (n <= 0) return false;
  std::vector<dds_instance_handle_t> readers(static_cast<size_t>(n));
  // The second call can report a different count if matches change between the calls, so the loop
  // is bounded by both counts.
  const dds_return_t got = dds_get_matched_subscriptions(reply_writer_.get(), readers.data(), readers.size());
  for (dds_return_t i = 0; i < got && static_cast<size_t>(i) < readers.size(); ++i) {
    const dds::EndpointDataPtr ep(dds_get_matched_subscription_data(reply_writer_.get(), readers[i]));
    // A reader that stopped matching since the count was taken is skipped.
    if (ep == nullptr) continue;
    if (dds::UserDataValue(dds::UserData(ep->qos), "clientid") == client_id) return true;
  }
  return false;
}

absl::Status ServiceServer::SendResponse(const RequestId& id, const void* response) {
  cdr::RequestHeader header;
  // Rebuilds the header from the request's guid bytes and sequence number, the same fields
  // TakeRequest filled in.
  std::memcpy(&header.guid, id.writer_guid.data(), 8);
  header.seq = id.sequence_number;
  auto bytes = cdr::Serialize(*type_support_->members->response, header, response);
  // A response that fails to encode is reported as an invalid argument.
  if (!bytes.ok()) return absl::InvalidArgumentError(absl::StrCat("cannot send response: ", bytes.status().message()));

  dds_instance_handle_t client_writer = 0;
  std::memcpy(&client_writer, id.writer_guid.data() + 8, 8);
  // A zero handle skips the matching wait, and the reply is written at once.
  if (client_writer != 0) {
    // Replies are volatile: give discovery a moment to match the client's
    // reply reader, and drop the reply when the client itself has left.
    const absl::Time deadline = absl::Now() + kReplyMatchTimeout;
    // Each pass either drops the reply because the client's writer is gone, or writes it at once
    // if that writer has no "clientid", or its reply reader is matched, or the deadline has
    // passed. Otherwise it sleeps 2 ms and polls again, so with the 100 ms timeout it makes
    // roughly 50 polls.
    while (true) {
      auto client = MatchedWriterValue(request_reader_.get(), client_writer, "clientid");
      if (!client.has_value()) {
        log::Debugf("dropping the reply to request %d on %s: the client is gone", id.sequence_number, name_);
        return absl::OkStatus();
      }
      if (!client->has_value() || ReplyReaderMatched(**client) || absl::Now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // A write failure keeps its status code and gains a message prefix.
  if (auto st = dds::WriteRaw(reply_writer_.get(), *bytes); !st.ok()) {
    return absl::Status(st.code(), absl::StrCat("cannot send response: ", st.message()));
  }
  return absl::OkStatus();
}

}  // namespace kestrun::ros
