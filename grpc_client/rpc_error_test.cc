/*
 * Checks the name of every code, numbers past both ends of the table, and the joined error text.
 */
#include "grpc_client/rpc_error.h"

#include <gtest/gtest.h>

namespace kestrun::grpc_client {
namespace {

TEST(StatusCodeName, NamesEveryCodeInCamelCase) {
  struct Case {
    int code;
    const char* name;
  };
  // Every defined code, then the first number above the table and a negative one, both of which
  // take the numeric fallback.
  constexpr Case kCases[] = {
      {0, "OK"},
      {1, "Canceled"},
      {2, "Unknown"},
      {3, "InvalidArgument"},
      {4, "DeadlineExceeded"},
      {5, "NotFound"},
      {6, "AlreadyExists"},
      {7, "PermissionDenied"},
      {8, "ResourceExhausted"},
      {9, "FailedPrecondition"},
      {10, "Aborted"},
      {11, "OutOfRange"},
      {12, "Unimplemented"},
      {13, "Internal"},
      {14, "Unavailable"},
      {15, "DataLoss"},
      {16, "Unauthenticated"},
      {17, "Code(17)"},
      {-1, "Code(-1)"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(StatusCodeName(static_cast<grpc::StatusCode>(c.code)), c.name);
  }
}

TEST(RpcErrorText, JoinsCodeAndDescription) {
  EXPECT_EQ(RpcErrorText(grpc::StatusCode::DEADLINE_EXCEEDED, "context deadline exceeded"),
            "rpc error: code = DeadlineExceeded desc = context deadline exceeded");
  // An empty description keeps the space after "desc =".
  EXPECT_EQ(RpcErrorText(grpc::StatusCode::UNAVAILABLE, ""), "rpc error: code = Unavailable desc = ");
}

}  // namespace
}  // namespace kestrun::grpc_client
