// The node's configuration: one process-wide record loaded at start-up.
#ifndef KESTRUN_CONF_CONFIG_H_
#define KESTRUN_CONF_CONFIG_H_

#include <cstdint>
#include <string>

#include "robot_libs/configure/grpc_endpoint.h"

namespace kestrun::conf {

struct ServerConfig {
  std::string RunMode;
  std::string CloudInferService;
  int64_t InferTimeoutSeconds = 0;
};

struct RunConfig {
  conf::ServerConfig Server;
};

struct InferGateway {
  configure::GrpcEndpoint Addr;
};

struct EnvsConfig {
  conf::InferGateway InferGateway;
};

struct Config {
  conf::RunConfig RunConfig;
  conf::EnvsConfig EnvsConfig;
};

// The process-wide configuration: all zero until SetConfig returns, read-only after.
const Config& GetConfig();

// Loads the run configuration file at `path` and the environment configuration
// file into the process-wide Config. Every read or decode failure is logged at
// fatal level and ends the process with exit status 1.
void SetConfig(const std::string& path);

}  // namespace kestrun::conf

#endif  // KESTRUN_CONF_CONFIG_H_
