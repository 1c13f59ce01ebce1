// The configuration-reading entry point, apart from the rest of the client so
// that code which builds its own endpoint does not need the configuration.
#include "conf/config.h"
#include "grpc_client/infer_gateway.h"
#include "robot_libs/configure/channel.h"

namespace kestrun::grpc_client {

absl::Status SetupInferGateway() {
  return internal::SetupInferGateway(conf::GetConfig().EnvsConfig.InferGateway.Addr, configure::kSystemCaBundle);
}

}  // namespace kestrun::grpc_client
