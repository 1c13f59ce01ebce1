// Calls a CloudInfer service once over DDS and prints the response, the way a
// robot node would: kestrun_cloud_infer_call SERVICE TASK_TYPE [PARAMS_JSON]
//
// The domain comes from ROS_DOMAIN_ID; ROS_LOCALHOST_ONLY and CYCLONEDDS_URI
// apply as for the node. Exit status 0 when a response arrived.
#include <cstdlib>
#include <iostream>
#include <string>

#include "absl/time/time.h"
#include "main/command_line.h"
#include "quorin_protocol/srv/CloudInfer.hpp"
#include "ros/rcl/names.h"
#include "ros/rmw/participant.h"
#include "ros/testing/service_client.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: " << argv[0] << " SERVICE TASK_TYPE [PARAMS_JSON]\n";
    return 2;
  }
  std::string service = argv[1];
  if (service.empty() || service[0] != '/') service = "/" + service;

  const uint32_t domain = static_cast<uint32_t>(kestrun::main::DomainIdFromEnv(std::getenv("ROS_DOMAIN_ID")));
  auto participant = kestrun::ros::dds::Participant::Create(domain);
  if (!participant.ok()) {
    std::cerr << "cannot join domain " << domain << ": " << participant.status().message() << "\n";
    return 1;
  }
  auto client = kestrun::ros::testing::ServiceClient::Create(
      *participant, service, quorin_protocol::srv::CloudInferTypeSupport.TypeSupport());
  if (!client.ok()) {
    std::cerr << "cannot create client: " << client.status().message() << "\n";
    return 1;
  }
  if (!(*client)->WaitForService(absl::Seconds(20))) {
    std::cerr << "service " << service << " not found in domain " << domain << "\n";
    return 1;
  }

  quorin_protocol::srv::CloudInfer_Request request;
  request.task_type = argv[2];
  if (argc == 4) request.params = argv[3];
  const auto& request_ts = quorin_protocol::srv::CloudInfer_RequestTypeSupport;
  void* c_request = request_ts.PrepareMemory();
  request_ts.AsCStruct(c_request, request);
  auto seq = (*client)->SendRequest(c_request);
  request_ts.ReleaseMemory(c_request);
  if (!seq.ok()) {
    std::cerr << "send failed: " << seq.status().message() << "\n";
    return 1;
  }

  const auto& response_ts = quorin_protocol::srv::CloudInfer_ResponseTypeSupport;
  void* c_response = response_ts.PrepareMemory();
  const absl::Status st = (*client)->WaitForResponse(*seq, c_response, absl::Seconds(60));
  if (!st.ok()) {
    response_ts.ReleaseMemory(c_response);
    std::cerr << "no response: " << st.message() << "\n";
    return 1;
  }
  quorin_protocol::srv::CloudInfer_Response response = quorin_protocol::srv::NewCloudInfer_Response();
  response_ts.FromCStruct(response, c_response);
  response_ts.ReleaseMemory(c_response);

  std::cout << "success: " << (response.success ? "true" : "false") << "\n"
            << "is_abnormal: " << (response.is_abnormal ? "true" : "false") << "\n"
            << "reason: " << response.reason << "\n"
            << "params: " << response.params << "\n";
  return 0;
}
