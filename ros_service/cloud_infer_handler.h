// Answers CloudInfer requests with one call of the inference gateway each.
#ifndef KESTRUN_ROS_SERVICE_CLOUD_INFER_HANDLER_H_
#define KESTRUN_ROS_SERVICE_CLOUD_INFER_HANDLER_H_

#include <cstdint>
#include <string>

#include "cloud/infer_gateway.grpc.pb.h"
#include "grpc/support/time.h"
#include "quorin_protocol/srv/CloudInfer.hpp"

namespace kestrun::ros_service {

// Turns a request's task type and JSON parameters into the gateway's
// parameter map, calls the gateway with a deadline of `timeout_seconds` from
// the start of the call, and maps its answer into the response. Every failure
// (undecodable parameters, a failed call) becomes a response with success
// false and the error text as reason; nothing here ends the process.
//
// Not thread-safe in itself, but holds no state between requests: the node
// calls it from its one spinning thread.
class CloudInferHandler {
 public:
  CloudInferHandler(infer_gateway::InferenceService::StubInterface& gateway, int64_t timeout_seconds);

  // Exactly one response per request, on every path.
  quorin_protocol::srv::CloudInfer_Response Handle(const quorin_protocol::srv::CloudInfer_Request& request);

 private:
  infer_gateway::InferenceService::StubInterface& gateway_;
  int64_t timeout_seconds_;
};

namespace internal {

// `now` moved by `seconds`, saturating at gRPC's infinite past and future
// instead of overflowing.
gpr_timespec DeadlineAfter(gpr_timespec now, int64_t seconds);

}  // namespace internal
}  // namespace kestrun::ros_service

#endif  // KESTRUN_ROS_SERVICE_CLOUD_INFER_HANDLER_H_
