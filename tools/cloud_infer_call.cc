// Calls a CloudInfer service once over DDS and prints the response, the way a
// robot node would: kestrun_cloud_infer_call SERVICE TASK_TYPE [PARAMS_JSON]
//
// The domain comes from ROS_DOMAIN_ID; ROS_LOCALHOST_ONLY and CYCLONEDDS_URI
// apply as for the node. Exit status 0 when a response arrived.
#include <cstdlib>
#include <iostream>
#include <string>

#include "absl/time/time.h"
#include "quorin_protocol/srv/CloudInfer.hpp"
#include "ros/rcl/context.h"
#include "ros/rcl/names.h"
#include "ros/rmw/participant.h"
#include "ros/rmw/service_client.h"

int main(int argc, char** argv) {
  // Bad usage exits with 2, kept apart from 1, which means a runtime failure.
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: " << argv[0] << " SERVICE TASK_TYPE [PARAMS_JSON]\n";
    return 2;
  }
  std::string service = argv[1];
  // A name without a leading slash gets one, so infer becomes /infer, and an empty name becomes /.
  if (service.empty() || service[0] != '/') service = "/" + service;

  const uint32_t domain = static_cast<uint32_t>(kestrun::ros::DomainIdFromEnv(std::getenv("ROS_DOMAIN_ID")));
  auto participant = kestrun::ros::dds::Participant::Create(domain);
  if (!participant.ok()) {
    std::cerr << "cannot join domain " << domain << ": " << participant.status().message() << "\n";
    return 1;
  }
  auto client = kestrun::ros::dds::ServiceClient::Create(
      *participant, service, quorin_protocol::srv::CloudInferTypeSupport.TypeSupport());
  if (!client.ok()) {
    std::cerr << "cannot create client: " << client.status().message() << "\n";
    return 1;
  }
  // Waits up to 20 seconds for a server before sending.
  if (!(*client)->WaitForService(absl::Seconds(20))) {
    std::cerr << "service " << service << " not found in domain " << domain << "\n";
    return 1;
  }

  const auto& ts = quorin_protocol::srv::CloudInferTypeSupport;
  // Starts from the request that NewCloudInfer_Request gives and sets the task type; params is set
  // only when a fourth argument is given.
  quorin_protocol::srv::CloudInfer_Request request = quorin_protocol::srv::NewCloudInfer_Request();
  request.task_type = argv[2];
  if (argc == 4) request.params = argv[3];
  auto seq = (*client)->SendRequest(ts, request);
  if (!seq.ok()) {
    std::cerr << "send failed: " << seq.status().message() << "\n";
    return 1;
  }

  quorin_protocol::srv::CloudInfer_Response response = quorin_protocol::srv::NewCloudInfer_Response();
  // Waits up to 60 seconds for the response that matches the sequence number SendRequest returned.
  if (const absl::Status st = (*client)->WaitForResponse(ts, *seq, response, absl::Seconds(60)); !st.ok()) {
    std::cerr << "no response: " << st.message() << "\n";
    return 1;
  }

  std::cout << "success: " << (response.success ? "true" : "false") << "\n"
            << "is_abnormal: " << (response.is_abnormal ? "true" : "false") << "\n"
            << "reason: " << response.reason << "\n"
            << "params: " << response.params << "\n";
  return 0;
}
