/*
 * Starts the kestrun node binary as a child process for tests and calls its CloudInfer service
 * over DDS. Start builds the run configuration and child environment with the free helpers and
 * takes the domain lock. It then creates this process's participant and a probe client, launches
 * the child, and polls the probe until the service matches, the child exits or kPatience runs out.
 * NewClient reuses the participant and fully-qualified service name that Start stored. Call sends
 * over any such client and waits up to kPatience for the reply.
 */
#include "main/testing/node_process.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "conf/config.h"
#include "conf/testing/private_envs_config.h"
#include "robot_libs/base/status_macros.h"

// The launch hook below points environ at the ChildEnvironment's envp.
extern char** environ;

namespace kestrun::node::testing {
namespace {

namespace fs = std::filesystem;

}  // namespace

bool CanWriteEnvsConfig() { return conf::testing::CanUsePrivateEnvsConfig(); }

std::string PlainEnvsConfig(const std::string& url) {
  // The url goes between double quotes as given; IsSecure is always false.
  return absl::StrCat("InferGateway:\n  Addr:\n    Url: \"", url, "\"\n    IsSecure: false\n");
}

std::string RunConfig(const std::string& run_mode, const std::string& service, int64_t timeout_seconds) {
  // For example, ("info", "cloud_infer", 30) gives RunMode "info" and CloudInferService
  // "cloud_infer" quoted, and InferTimeoutSeconds 30 as a bare integer.
  return absl::StrCat("Server:\n  RunMode: \"", run_mode, "\"\n  CloudInferService: \"", service,
                      "\"\n  InferTimeoutSeconds: ", timeout_seconds, "\n");
}

std::map<std::string, std::optional<std::string>> NodeEnvironment(uint32_t domain) {
  // Loopback is selected by ROS_LOCALHOST_ONLY alone: a CYCLONEDDS_URI that
  // selects it too would make the node's domain creation fail.
  return {{"ROS_LOCALHOST_ONLY", "1"}, {"ROS_DOMAIN_ID", std::to_string(domain)}, {"CYCLONEDDS_URI", std::nullopt}};
}

absl::StatusOr<std::unique_ptr<NodeProcess>> NodeProcess::Start(const std::string& binary,
                                                                const NodeOptions& options) {
  std::unique_ptr<NodeProcess> node(new NodeProcess());
  // Taken before anything joins the domain. As the first member, it is destroyed after process_
  // and participant_, so the domain stays held until both are gone.
  node->domain_lock_ = std::make_unique<ros::testing::DomainLock>(options.domain);
  const std::string run_config = RunConfig(options.run_mode, options.service, options.timeout_seconds);
  std::vector<std::string> argv = {binary};
  if (options.default_config_path) {
    std::error_code ec;
    // The error_code overload keeps an existing directory or a failure from throwing.
    fs::create_directory(node->dir_.path() + "/conf", ec);
    node->dir_.WriteFile("conf/config.yaml", run_config);
    // Relative, so it resolves only from dir_, which the launch hook makes the child's working
    // directory.
    node->config_path_ = "./conf/config.yaml";
  } else {
    node->config_path_ = node->dir_.WriteFile("config.yaml", run_config);
    argv.insert(argv.end(), {"-c", node->config_path_});
  }
  // "cloud_infer" becomes "/cloud_infer"; "/cloud_infer" is kept as is.
  node->service_ = absl::StartsWith(options.service, "/") ? options.service : "/" + options.service;

  // This process's participant is on loopback like the node's.
  ::setenv("ROS_LOCALHOST_ONLY", "1", 1);
  ::unsetenv("CYCLONEDDS_URI");
  // Created after the environment changes above, so that it joins on loopback like the node.
  KESTRUN_ASSIGN_OR_RETURN(auto participant, ros::dds::Participant::Create(options.domain));
  node->participant_ = participant;
  // Made before the child starts; its match with the service is the readiness signal polled below.
  auto probe = ros::dds::ServiceClient::Create(node->participant_, node->service_,
                                               quorin_protocol::srv::CloudInferTypeSupport.TypeSupport());
  if (!probe.ok()) return probe.status();

  // Written before launch so the node reads it at startup. An error here returns before any child
  // exists.
  KESTRUN_RETURN_IF_ERROR(conf::testing::WriteEnvsConfig(PlainEnvsConfig(options.gateway_url)));
  node->env_ = std::make_unique<base::testing::ChildEnvironment>(NodeEnvironment(options.domain));
  // envp and cwd point into env_ and dir_, which node owns for as long as process_ lives.
  char** envp = node->env_->envp();
  const char* cwd = options.default_config_path ? node->dir_.path().c_str() : nullptr;
  node->process_ = std::make_unique<base::testing::BackgroundProcess>(argv, [envp, cwd] {
    environ = envp;
    // A null cwd leaves the inherited directory; otherwise chdir's result is returned.
    return cwd == nullptr ? 0 : ::chdir(cwd);
  });

  const absl::Time deadline = absl::Now() + kPatience;
  // Waits in slices of up to 100 ms so the child's exit and the deadline are checked between them.
  while (!(*probe)->WaitForService(absl::Milliseconds(100))) {
    if (!node->process_->Running()) {
      return absl::FailedPreconditionError("the node ended before its service came up:\n" + node->process_->err());
    }
    if (absl::Now() > deadline) {
      return absl::DeadlineExceededError("the node's service did not come up:\n" + node->process_->err());
    }
  }
  return node;
}

// Each call makes a separate client on the shared participant and waits up to kPatience for it to
// match.
absl::StatusOr<std::unique_ptr<ros::dds::ServiceClient>> NodeProcess::NewClient() {
  auto client = ros::dds::ServiceClient::Create(participant_, service_,
                                                quorin_protocol::srv::CloudInferTypeSupport.TypeSupport());
  if (!client.ok()) return client.status();
  if (!(*client)->WaitForService(kPatience)) return absl::DeadlineExceededError("no service " + service_);
  return client;
}

quorin_protocol::srv::CloudInfer_Request InferRequest(const std::string& task_type, const std::string& params) {
  // Starts from NewCloudInfer_Request so the fields not set here keep their defaults.
  quorin_protocol::srv::CloudInfer_Request request = quorin_protocol::srv::NewCloudInfer_Request();
  request.task_type = task_type;
  request.params = params;
  return request;
}

absl::StatusOr<quorin_protocol::srv::CloudInfer_Response> Call(
    ros::dds::ServiceClient& client, const quorin_protocol::srv::CloudInfer_Request& request) {
  const auto& ts = quorin_protocol::srv::CloudInferTypeSupport;
  // seq identifies this request so the wait below takes only its reply.
  KESTRUN_ASSIGN_OR_RETURN(auto seq, client.SendRequest(ts, request));
  quorin_protocol::srv::CloudInfer_Response response = quorin_protocol::srv::NewCloudInfer_Response();
  KESTRUN_RETURN_IF_ERROR(client.WaitForResponse(ts, seq, response, kPatience));
  return response;
}

}  // namespace kestrun::node::testing
