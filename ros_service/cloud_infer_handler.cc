#include "ros_service/cloud_infer_handler.h"

#include <limits>
#include <map>
#include <utility>

#include "grpc_client/rpc_error.h"
#include "grpcpp/client_context.h"
#include "robot_libs/base/utf8.h"
#include "robot_libs/json/json_writer.h"
#include "robot_libs/log/log.h"
#include "ros_service/infer_params.h"

namespace kestrun::ros_service {
namespace {

// gRPC's own description of an expired deadline, on either side of the call.
constexpr char kGrpcDeadlineText[] = "Deadline Exceeded";

// The text of a failed call. An expired deadline of our own reads "context
// deadline exceeded", whatever words gRPC chose for it. The gateway's side
// knows our deadline too and may end the call on it a moment before we do
// (it receives the remaining time rounded down): its report in gRPC's own
// words counts as our deadline. A deadline error in the gateway's own words
// stays as it is.
std::string CallErrorText(const grpc::Status& status, gpr_timespec deadline) {
  if (status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED &&
      (gpr_time_cmp(gpr_now(deadline.clock_type), deadline) >= 0 || status.error_message() == kGrpcDeadlineText)) {
    return grpc_client::RpcErrorText(status.error_code(), "context deadline exceeded");
  }
  return grpc_client::RpcErrorText(status.error_code(), status.error_message());
}

const std::string& Lookup(const ::google::protobuf::Map<std::string, std::string>& result, const std::string& key) {
  static const std::string kEmpty;
  auto it = result.find(key);
  return it == result.end() ? kEmpty : it->second;
}

}  // namespace

namespace internal {

gpr_timespec DeadlineAfter(gpr_timespec now, int64_t seconds) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  if (seconds > 0 && now.tv_sec > kMax - seconds) return gpr_inf_future(now.clock_type);
  if (seconds < 0 && now.tv_sec < kMin - seconds) return gpr_inf_past(now.clock_type);
  now.tv_sec += seconds;
  return now;
}

}  // namespace internal

CloudInferHandler::CloudInferHandler(infer_gateway::InferenceService::StubInterface& gateway,
                                     int64_t timeout_seconds)
    : gateway_(gateway), timeout_seconds_(timeout_seconds) {}

quorin_protocol::srv::CloudInfer_Response CloudInferHandler::Handle(
    const quorin_protocol::srv::CloudInfer_Request& request) {
  quorin_protocol::srv::CloudInfer_Response reply = quorin_protocol::srv::NewCloudInfer_Response();
  const std::string& task_type = request.task_type;
  const std::string& params = request.params;
  log::Infof("[Kestrun] CloudInfer task_type=%s", task_type);

  infer_gateway::InferRequest infer_request;
  auto& map = *infer_request.mutable_params();
  map["task_type"] = task_type;
  map["type"] = task_type;
  if (!params.empty()) {
    absl::StatusOr<std::map<std::string, std::string>> decoded = DecodeInferParams(params);
    if (!decoded.ok()) {
      log::Errorf("[Kestrun] parse params err: %v", decoded.status());
      reply.reason = std::string(decoded.status().message());
      return reply;
    }
    for (auto& [key, value] : *decoded) map[key] = std::move(value);
    map["type"] = task_type;  // the request's task type always wins under "type"
  }

  // A deadline that has passed already fails the call before anything is
  // sent, so the gateway never starts work whose answer nobody waits for.
  // The gateway's schema carries texts, which must be valid UTF-8 on the
  // wire: the decoded parameters always are; the task type comes from the
  // request as raw bytes and is checked here, failing like any call that
  // cannot be sent.
  const gpr_timespec deadline = internal::DeadlineAfter(gpr_now(GPR_CLOCK_MONOTONIC), timeout_seconds_);
  infer_gateway::InferResponse answer;
  grpc::Status status;
  if (gpr_time_cmp(gpr_now(GPR_CLOCK_MONOTONIC), deadline) >= 0) {
    status = grpc::Status(grpc::StatusCode::DEADLINE_EXCEEDED, "context deadline exceeded");
  } else if (!base::IsValidUtf8(task_type)) {
    status = grpc::Status(grpc::StatusCode::INTERNAL,
                          "grpc: error while marshaling: string field contains invalid UTF-8");
  } else {
    grpc::ClientContext context;
    context.set_deadline(deadline);
    status = gateway_.Infer(&context, infer_request, &answer);
  }
  if (!status.ok()) {
    reply.reason = CallErrorText(status, deadline);
    log::Errorf("[Kestrun] cloud Infer err: %v", reply.reason);
    return reply;
  }

  reply.success = answer.success();
  const auto& result = answer.params();
  if (answer.success()) {
    if (task_type == "tts") {
      log::Infof("[Kestrun] TTS result success=%v audio_data_len=%d engine=%s", reply.success,
                 Lookup(result, "audio_data").size(), Lookup(result, "engine"));
    } else {
      reply.is_abnormal = Lookup(result, "is_abnormal") == "true";
      reply.reason = Lookup(result, "reason");
      log::Infof("[Kestrun] VLM result success=%v is_abnormal=%v reason=%s", reply.success, reply.is_abnormal,
                 reply.reason);
    }
  } else {
    reply.reason = answer.error_message();
  }
  if (!result.empty()) reply.params = json_writer::EncodeStringMapUnordered(result);
  return reply;
}

}  // namespace kestrun::ros_service
