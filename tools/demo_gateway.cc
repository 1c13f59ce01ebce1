// A small local inference gateway for trying the node out: it answers every
// Infer call with success, no abnormality, and the request's parameters echoed
// back under "echo.<key>".
//
//   kestrun_demo_gateway [address]     (default 127.0.0.1:50051)
#include <iostream>
#include <memory>
#include <string>

#include "cloud/infer_gateway.grpc.pb.h"
#include "grpcpp/grpcpp.h"

namespace {

class DemoGateway final : public infer_gateway::InferenceService::Service {
  grpc::Status Infer(grpc::ServerContext*, const infer_gateway::InferRequest* request,
                     infer_gateway::InferResponse* response) override {
    response->set_success(true);
    auto& out = *response->mutable_params();
    out["is_abnormal"] = "false";
    out["reason"] = "demo gateway: nothing unusual";
    for (const auto& [key, value] : request->params()) out["echo." + key] = value;
    std::cerr << "demo gateway: Infer with " << request->params().size() << " parameters" << std::endl;
    return grpc::Status::OK;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string address = argc > 1 ? argv[1] : "127.0.0.1:50051";
  DemoGateway service;
  grpc::ServerBuilder builder;
  int port = 0;
  builder.AddListeningPort(address, grpc::InsecureServerCredentials(), &port);
  builder.RegisterService(&service);
  std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
  if (!server || port == 0) {
    std::cerr << "demo gateway: cannot listen on " << address << std::endl;
    return 1;
  }
  std::cerr << "demo gateway: listening on " << address << std::endl;
  server->Wait();
  return 0;
}
