// The other end of the DDS tests of ros/, run as its own process:
//
//   ros_test_peer serve DOMAIN SERVICE
//
// joins DOMAIN as node "kestrun" in "/", offers SERVICE of type
// kestrun_test/srv/CloudInfer, prints "ready" and answers every request with
// success, reason "served <task_type>" and the request's params, until its
// standard input closes.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "ros/binding/service.h"
#include "ros/rcl/arguments.h"
#include "ros/rcl/context.h"
#include "ros/rcl/node.h"
#include "ros/testing/test_messages.h"

namespace {

using namespace kestrun::ros;  // NOLINT

int Fail(const absl::Status& st) {
  std::printf("error: %s\n", std::string(st.message()).c_str());
  std::fflush(stdout);
  return 1;
}

int Serve(size_t domain, const std::string& service_name) {
  auto args = ParseArguments({"--ros-args", "--log-level", "INFO"});
  if (!args.ok()) return Fail(args.status());
  auto context = Context::Init(*args, ContextOptions{ClockType::kRosTime, domain});
  if (!context.ok()) return Fail(context.status());
  auto node = Node::Create(*context, "kestrun", "/");
  if (!node.ok()) return Fail(node.status());
  auto service = Service::Create(
      **node, service_name, testing::InferTypeSupport, ServiceOptions{},
      [](const ServiceInfo&, ::kestrun::types::Message& request, ServiceResponseSender sender) {
        const auto& req = dynamic_cast<const testing::InferRequest&>(request);
        testing::InferResponse response;
        response.success = true;
        response.reason = "served " + req.task_type;
        response.params = req.params;
        (void)sender.SendResponse(response);
      });
  if (!service.ok()) return Fail(service.status());
  SpinContext spin;
  std::thread stdin_watch([&spin] {
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    spin.Cancel();
  });
  std::printf("ready\n");
  std::fflush(stdout);
  const absl::Status st = (*node)->Spin(spin);
  stdin_watch.join();
  return st.ok() ? 0 : Fail(st);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "serve") return Serve(std::strtoul(argv[2], nullptr, 10), argv[3]);
  std::fprintf(stderr, "usage: %s serve DOMAIN SERVICE\n", argv[0]);
  return 2;
}
