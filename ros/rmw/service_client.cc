/*
 * Implements a ROS service client on raw CDR topics. Create builds, in this order, the request and
 * reply topics, a request writer and a reply reader sharing one "clientid=" value, and a read
 * condition attached to a waitset; it hashes the writer's gid into the guid put in every request
 * header. SendRequest stamps each request with that guid and a sequence number from a counter
 * shared by every client in the process. WaitForResponse takes all waiting replies, keeps the ones
 * carrying this guid in replies_ by sequence number, and decodes the one asked for. The typed
 * overloads convert between types::Message and C records around these calls.
 */
#include "ros/rmw/service_client.h"

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "absl/strings/str_cat.h"
#include "robot_libs/base/status_macros.h"
#include "ros/cdr/cdr.h"
#include "ros/rmw/names.h"
#include "ros/rmw/raw_type.h"

namespace kestrun::ros::dds {
namespace {

// Starts at 1 and is shared by every client in the process; fetch_add makes each number unique, so
// one client's numbers skip values that other clients took.
std::atomic<int64_t> next_seq{1};

// The "serviceid=" values of the endpoints matched by `entity` ("" for an
// endpoint without one).
std::set<std::string> MatchedServiceIds(dds_entity_t entity, bool entity_is_writer) {
  std::set<std::string> ids;
  // The first call passes no buffer and only counts the matches; a count of 0 or a negative return
  // code gives an empty set.
  const dds_return_t n = entity_is_writer ? dds_get_matched_subscriptions(entity, nullptr, 0)
                                          : dds_get_matched_publications(entity, nullptr, 0);
  if (n <= 0) return ids;
  std::vector<dds_instance_handle_t> handles(static_cast<size_t>(n));
  // Matches can change between the two calls, so the loop stops at the smaller of the returned
  // count and the buffer size.
  const dds_return_t got = entity_is_writer ? dds_get_matched_subscriptions(entity, handles.data(), handles.size())
                                            : dds_get_matched_publications(entity, handles.data(), handles.size());
  for (dds_return_t i = 0; i < got && static_cast<size_t>(i) < handles.size(); ++i) {
    const EndpointDataPtr ep(entity_is_writer ? dds_get_matched_subscription_data(entity, handles[i])
                                              : dds_get_matched_publication_data(entity, handles[i]));
    // An endpoint that went away after being listed yields no data and is skipped.
    if (ep == nullptr) continue;
    // Endpoints without a serviceid all map to "", so two such endpoints count as the same server.
    ids.insert(UserDataValue(UserData(ep->qos), "serviceid").value_or(""));
  }
  return ids;
}

// FNV-1a over the writer's GUID: a 64-bit identifier of the writer.
uint64_t GuidOf(const Gid& gid) {
  // Only the first 16 bytes of the gid go into the hash.
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < 16; ++i) {
    h ^= gid[i];
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

absl::StatusOr<std::unique_ptr<ServiceClient>> ServiceClient::Create(std::shared_ptr<Participant> participant,
                                                                     const std::string& service_name,
                                                                     const rosidl_service_type_support_t* type_support,
                                                                     const QosProfile& qos) {
  std::unique_ptr<ServiceClient> c(new ServiceClient(participant, type_support));
  const ros_ServiceMembers& members = *type_support->members;
  const dds_entity_t pp = participant->handle();
  // Each entity is stored as soon as it is made, so if a later step fails, returning destroys c
  // and releases what was already built.
  KESTRUN_ASSIGN_OR_RETURN(auto request_topic,
                           CreateRawTopic(pp, RequestTopicName(service_name), DdsTypeName(*members.request)));
  c->request_topic_ = Entity(request_topic);
  KESTRUN_ASSIGN_OR_RETURN(auto reply_topic,
                           CreateRawTopic(pp, ReplyTopicName(service_name), DdsTypeName(*members.response)));
  c->reply_topic_ = Entity(reply_topic);
  // The writer and the reader carry the same clientid value, taken fresh from the participant for
  // this client.
  const std::string user_data = absl::StrCat("clientid=", participant->NewEndpointId(), ";");
  c->request_writer_ = Entity(dds_create_writer(pp, c->request_topic_.get(), WriterQos(qos, user_data).get(), nullptr));
  if (!c->request_writer_.valid()) return absl::InternalError("cannot create the request writer");
  c->reply_reader_ = Entity(dds_create_reader(pp, c->reply_topic_.get(), ReaderQos(qos, user_data).get(), nullptr));
  if (!c->reply_reader_.valid()) return absl::InternalError("cannot create the reply reader");
  // With DDS_ANY_STATE the condition is true whenever the reader holds any sample, so the waitset
  // in WaitForResponse wakes for each new reply.
  c->reply_condition_ = Entity(dds_create_readcondition(c->reply_reader_.get(), DDS_ANY_STATE));
  c->reply_waitset_ = Entity(dds_create_waitset(pp));
  if (!c->reply_condition_.valid() || !c->reply_waitset_.valid() ||
      dds_waitset_attach(c->reply_waitset_.get(), c->reply_condition_.get(), 0) < 0) {
    return absl::InternalError("cannot wait for replies");
  }
  // The guid comes from this client's own request writer, so clients sharing one participant still
  // stamp different guids.
  KESTRUN_ASSIGN_OR_RETURN(auto gid, EntityGid(c->request_writer_.get()));
  c->guid_ = GuidOf(gid);
  return c;
}

ServiceClient::~ServiceClient() = default;

bool ServiceClient::WaitForService(absl::Duration timeout) {
  const absl::Time deadline = absl::Now() + timeout;
  while (true) {
    // A server counts as found when one serviceid value appears both on a reader matched by the
    // request writer and on a writer matched by the reply reader. With a zero timeout the check
    // runs exactly once.
    const std::set<std::string> readers = MatchedServiceIds(request_writer_.get(), /*entity_is_writer=*/true);
    for (const std::string& id : MatchedServiceIds(reply_reader_.get(), /*entity_is_writer=*/false)) {
      if (readers.count(id) > 0) return true;
    }
    if (absl::Now() >= deadline) return false;
    // Polls every 10 ms until the deadline.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

absl::StatusOr<int64_t> ServiceClient::SendRequest(const void* request) {
  // The number is taken before serializing, so a failed serialization or write still uses one up.
  const int64_t seq = next_seq.fetch_add(1);
  KESTRUN_ASSIGN_OR_RETURN(auto bytes, cdr::Serialize(*type_support_->members->request, cdr::RequestHeader{guid_, seq}, request));
  KESTRUN_RETURN_IF_ERROR(WriteRaw(request_writer_.get(), bytes));
  return seq;
}

absl::Status ServiceClient::WaitForResponse(int64_t seq, void* response, absl::Duration timeout) {
  const absl::Time deadline = absl::Now() + timeout;
  while (true) {
    // Drains every waiting sample, not just one, so replies to other requests of this client are
    // stored before the next wait.
    while (true) {
      KESTRUN_ASSIGN_OR_RETURN(auto taken, TakeRaw(reply_reader_.get()));
      if (!taken.has_value()) break;
      // Samples without valid data have no bytes and are skipped.
      if (!taken->info.valid_data) continue;
      auto header = cdr::ReadRequestHeader(taken->bytes);
      // Replies that fail to parse or carry another client's guid are dropped; a later reply with
      // the same seq replaces the stored one.
      if (!header.ok() || header->guid != guid_) continue;
      replies_[header->seq] = std::move(taken->bytes);
    }
    auto it = replies_.find(seq);
    if (it != replies_.end()) {
      cdr::RequestHeader header;
      absl::Status st = cdr::Deserialize(*type_support_->members->response, it->second, &header, response);
      // The reply is erased whether or not decoding succeeds, so it is handed out at most once.
      replies_.erase(it);
      return st;
    }
    const absl::Duration left = deadline - absl::Now();
    // The deadline is checked after draining, so a zero timeout still returns a reply that was
    // already waiting.
    if (left <= absl::ZeroDuration()) {
      return absl::DeadlineExceededError(absl::StrCat("no reply to request ", seq));
    }
    // The wait's result is ignored: whether woken by a sample or by the timeout, the loop drains
    // again and rechecks the deadline.
    dds_waitset_wait(reply_waitset_.get(), nullptr, 0, absl::ToInt64Nanoseconds(left));
  }
}

absl::StatusOr<int64_t> ServiceClient::SendRequest(const types::ServiceTypeSupport& type_support,
                                                   const types::Message& request) {
  // Type supports are compared by pointer, so only the exact table given to Create passes.
  if (type_support.TypeSupport() != type_support_) return absl::InvalidArgumentError("not this service's type");
  const types::MessageTypeSupport& ts = type_support.Request();
  const types::CRecord c_request(ts);
  if (c_request.get() == nullptr) return absl::ResourceExhaustedError("cannot send a request: out of memory");
  // The message is copied into a freshly allocated C record of the request type, which SendRequest
  // then serializes.
  ts.AsCStruct(c_request.get(), request);
  return SendRequest(c_request.get());
}

absl::Status ServiceClient::WaitForResponse(const types::ServiceTypeSupport& type_support, int64_t seq,
                                            types::Message& response, absl::Duration timeout) {
  if (type_support.TypeSupport() != type_support_) return absl::InvalidArgumentError("not this service's type");
  const types::MessageTypeSupport& ts = type_support.Response();
  const types::CRecord c_response(ts);
  if (c_response.get() == nullptr) return absl::ResourceExhaustedError("cannot take a reply: out of memory");
  KESTRUN_RETURN_IF_ERROR(WaitForResponse(seq, c_response.get(), timeout));
  // The message is filled only after a reply was decoded; on error or timeout it is left as it
  // was.
  ts.FromCStruct(response, c_response.get());
  return absl::OkStatus();
}

}  // namespace kestrun::ros::dds
