// The text form of a failed gRPC call: "rpc error: code = <Code> desc = <text>".
#ifndef KESTRUN_GRPC_CLIENT_RPC_ERROR_H_
#define KESTRUN_GRPC_CLIENT_RPC_ERROR_H_

#include <string>
#include <string_view>

#include "grpcpp/support/status.h"

namespace kestrun::grpc_client {

// The CamelCase name of a status code ("OK", "Canceled", "DeadlineExceeded",
// ...); "Code(<n>)" for a number outside the 17 defined codes.
std::string StatusCodeName(grpc::StatusCode code);

// "rpc error: code = <name> desc = <description>".
std::string RpcErrorText(grpc::StatusCode code, std::string_view description);

}  // namespace kestrun::grpc_client

#endif  // KESTRUN_GRPC_CLIENT_RPC_ERROR_H_
