// kestrun: offers the CloudInfer ROS 2 service and answers each request with
// one call to the cloud inference gateway.
//
// Start-up runs on the main thread in a fixed order: registration of every
// interface type, command line, configuration, log threshold, gateway channel,
// ROS context, node, service; then the node spins on this thread for the rest
// of the process. Every failure after the configuration is fatal.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "conf/config.h"
#include "grpc_client/infer_gateway.h"
#include "kestrun_ros_register_all.h"
#include "main/command_line.h"
#include "robot_libs/log/log.h"
#include "ros/rcl/arguments.h"
#include "ros/rcl/context.h"
#include "ros/rcl/node.h"
#include "ros_service/register_cloud_infer.h"

namespace {

using ErrorCode = uint32_t;
constexpr ErrorCode kErrorCode = 101300007;

constexpr char kNodeName[] = "kestrun";
constexpr char kNodeNamespace[] = "/";

// A ROS context on the domain of ROS_DOMAIN_ID, with ROS time and exactly the
// arguments "--ros-args --log-level INFO" (the process's own are not passed).
absl::StatusOr<std::shared_ptr<kestrun::ros::Context>> NewRclContext() {
  kestrun::ros::ContextOptions options;
  options.clock_type = kestrun::ros::ClockType::kRosTime;
  options.domain_id = kestrun::ros::DomainIdFromEnv(std::getenv("ROS_DOMAIN_ID"));
  auto arguments = kestrun::ros::ParseArguments({"--ros-args", "--log-level", "INFO"});
  if (!arguments.ok()) return arguments.status();
  return kestrun::ros::Context::Init(*arguments, options);
}

}  // namespace

int main(int argc, char** argv) {
  namespace log = kestrun::log;

  kestrun::humble_msgs::RegisterAllRosTypes();

  const std::vector<std::string> args(argv + 1, argv + argc);
  const kestrun::node::CommandLine command_line = kestrun::node::ParseCommandLine(argv[0], args);
  switch (command_line.outcome) {
    case kestrun::node::CommandLine::Outcome::kHelp:
      std::cerr << command_line.message << std::flush;
      return 0;
    case kestrun::node::CommandLine::Outcome::kError:
      std::cerr << command_line.message << std::flush;
      return 2;
    case kestrun::node::CommandLine::Outcome::kRun:
      break;
  }

  // The loader's own fatal lines carry no error code.
  const absl::StatusOr<kestrun::conf::Config> config = kestrun::conf::SetConfig(command_line.config_path);
  if (!config.ok()) log::Fatalf("%s", std::string(config.status().message()));
  const kestrun::conf::ServerConfig& server = config->RunConfig.Server;

  log::GetLogger().SetLevel(absl::EqualsIgnoreCase(server.RunMode, "debug") ? log::Level::kDebug
                                                                             : log::Level::kInfo);

  if (absl::Status st = kestrun::grpc_client::SetupInferGateway(config->EnvsConfig.InferGateway.Addr);
      !st.ok()) {
    log::Fatalf("ErrorCode: %d, setup infer gateway err: %v", kErrorCode, st);
  }

  auto context = NewRclContext();
  if (!context.ok()) log::Fatalf("ErrorCode: %d, init RCL context err: %v", kErrorCode, context.status());

  auto node = kestrun::ros::Node::Create(*context, kNodeName, kNodeNamespace);
  if (!node.ok()) log::Fatalf("ErrorCode: %d, create ROS2 node err: %v", kErrorCode, node.status());

  if (absl::Status st = kestrun::ros_service::RegisterCloudInferService(
          **node, server.CloudInferService, server.InferTimeoutSeconds, *kestrun::grpc_client::GetInferenceClient());
      !st.ok()) {
    log::Fatalf("ErrorCode: %d, register CloudInfer Service err: %v", kErrorCode, st);
  }
  log::Infof("[Kestrun] ROS2 Service registered: cloud_infer=%s", server.CloudInferService);

  // Nothing cancels the spin; it returns only when the loop fails.
  kestrun::ros::SpinContext spin;
  if (absl::Status st = (*node)->Spin(spin); !st.ok()) {
    log::Fatalf("ErrorCode: %d, ROS2 node spin err: %v", kErrorCode, st);
  }
  spin.Cancel();
  return 0;
}
