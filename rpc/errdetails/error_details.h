// The JSON form of the TargetInfo error detail: a compact object with the
// members "code" (the google.rpc.Code name), "message" and "target", the last
// two only when not empty.
#ifndef KESTRUN_RPC_ERRDETAILS_ERROR_DETAILS_H_
#define KESTRUN_RPC_ERRDETAILS_ERROR_DETAILS_H_

#include <string>
#include <string_view>

#include "absl/status/status.h"
#include "rpc/errdetails/error_details.pb.h"

namespace kestrun::errdetails {

// The JSON text of `info`; an absent detail encodes like an empty one. The
// code is written by its name (12 as "NOT_IMPLEMENTED"), or in decimal when
// it has none.
std::string MarshalJSON(const toolkit::rpc::TargetInfo* info);

// Fills `info` from a JSON object of text members. The code is read by name
// in any letter case ("NOT_IMPLEMENTED" and "UNIMPLEMENTED" both 12), in
// decimal, or as 0 when absent or empty; any other text is 2 (UNKNOWN).
// Text that is not such an object is an error and changes nothing.
absl::Status UnmarshalJSON(toolkit::rpc::TargetInfo& info, std::string_view json);

}  // namespace kestrun::errdetails

#endif  // KESTRUN_RPC_ERRDETAILS_ERROR_DETAILS_H_
