/*
 * Maps a gRPC status code to its CamelCase name by table lookup and builds the error text from
 * that name and a description.
 */
#include "grpc_client/rpc_error.h"

namespace kestrun::grpc_client {

std::string StatusCodeName(grpc::StatusCode code) {
  // Indexed by the code's number, so the order must follow grpc::StatusCode from 0 to 16.
  static constexpr const char* kNames[] = {
      "OK",       "Canceled",           "Unknown",          "InvalidArgument",   "DeadlineExceeded", "NotFound",
      "AlreadyExists", "PermissionDenied", "ResourceExhausted", "FailedPrecondition", "Aborted",        "OutOfRange",
      "Unimplemented", "Internal",         "Unavailable",       "DataLoss",           "Unauthenticated",
  };
  const int n = static_cast<int>(code);
  // Any other number, such as 17 or -1, becomes "Code(17)" or "Code(-1)".
  if (n >= 0 && n < static_cast<int>(std::size(kNames))) return kNames[n];
  return "Code(" + std::to_string(n) + ")";
}

std::string RpcErrorText(grpc::StatusCode code, std::string_view description) {
  std::string text = "rpc error: code = " + StatusCodeName(code) + " desc = ";
  text.append(description);
  return text;
}

}  // namespace kestrun::grpc_client
