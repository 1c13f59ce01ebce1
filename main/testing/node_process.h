// The kestrun binary in tests: its environment configuration file, the node
// as a child process on loopback DDS, and calls of its CloudInfer service.
#ifndef KESTRUN_MAIN_TESTING_NODE_PROCESS_H_
#define KESTRUN_MAIN_TESTING_NODE_PROCESS_H_

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/time/time.h"
#include "quorin_protocol/srv/CloudInfer.hpp"
#include "robot_libs/base/testing/process.h"
#include "robot_libs/base/testing/temp_files.h"
#include "ros/rmw/participant.h"
#include "ros/testing/domain_lock.h"
#include "ros/rmw/service_client.h"

namespace kestrun::node::testing {

// How long a test waits for the node: its start, its service, one reply.
inline constexpr absl::Duration kPatience = absl::Seconds(30);

// Tests that start the node write its environment configuration file in a
// private mount namespace (conf/testing/private_envs_config.h), which takes
// root.
bool CanWriteEnvsConfig();

// An environment configuration for a plain connection to `url`.
std::string PlainEnvsConfig(const std::string& url);

// A run configuration with these values.
std::string RunConfig(const std::string& run_mode, const std::string& service, int64_t timeout_seconds);

// The changes to this process's environment that a node child gets: DDS on
// loopback only, in `domain`.
std::map<std::string, std::optional<std::string>> NodeEnvironment(uint32_t domain);

struct NodeOptions {
  uint32_t domain = 0;
  std::string run_mode = "info";
  std::string service = "cloud_infer";  // as configured; may be relative
  int64_t timeout_seconds = 30;
  std::string gateway_url;
  // Start without arguments in a directory holding conf/config.yaml, instead
  // of with -c and the path of the run configuration.
  bool default_config_path = false;
};

// The node binary running with a run configuration of its own (in a
// temporary directory) and a plain connection to a gateway, plus a DDS
// participant of this process in the node's domain for its clients. The
// domain's lock is held while the node lives.
class NodeProcess {
 public:
  // Writes the environment configuration file (in this thread's private
  // mount namespace), starts `binary` and returns once its service can be
  // called, or an error with the node's standard error when it ends first or
  // does not come up in time.
  // No other live service of that name may be in the domain.
  static absl::StatusOr<std::unique_ptr<NodeProcess>> Start(const std::string& binary, const NodeOptions& options);
  NodeProcess(const NodeProcess&) = delete;
  NodeProcess& operator=(const NodeProcess&) = delete;

  base::testing::BackgroundProcess& process() { return *process_; }
  // The path of the run configuration as the node was given it.
  const std::string& config_path() const { return config_path_; }
  // The fully-qualified service name.
  const std::string& service() const { return service_; }
  // This process's participant in the node's domain.
  const std::shared_ptr<ros::dds::Participant>& participant() const { return participant_; }

  // A new client of the node's service, once it has matched the service.
  absl::StatusOr<std::unique_ptr<ros::dds::ServiceClient>> NewClient();

 private:
  NodeProcess() = default;

  std::unique_ptr<ros::testing::DomainLock> domain_lock_;  // released last
  base::testing::TempDir dir_;
  std::string config_path_;
  std::string service_;
  std::shared_ptr<ros::dds::Participant> participant_;
  std::unique_ptr<base::testing::ChildEnvironment> env_;
  std::unique_ptr<base::testing::BackgroundProcess> process_;
};

// A CloudInfer request.
quorin_protocol::srv::CloudInfer_Request InferRequest(const std::string& task_type, const std::string& params);

// Sends `request` and waits for its response.
absl::StatusOr<quorin_protocol::srv::CloudInfer_Response> Call(ros::dds::ServiceClient& client,
                                                               const quorin_protocol::srv::CloudInfer_Request& request);

}  // namespace kestrun::node::testing

#endif  // KESTRUN_MAIN_TESTING_NODE_PROCESS_H_
