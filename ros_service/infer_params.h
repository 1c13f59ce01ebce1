// The JSON parameters of a CloudInfer request: one object of text members.
#ifndef KESTRUN_ROS_SERVICE_INFER_PARAMS_H_
#define KESTRUN_ROS_SERVICE_INFER_PARAMS_H_

#include <map>
#include <string>
#include <string_view>

#include "absl/status/statusor.h"

namespace kestrun::ros_service {

// Decodes `text`, which must be exactly one JSON value with optional white
// space around it:
//   - an object whose members are texts or null: one pair per member, null
//     read as the empty text, a later duplicate key replacing an earlier one;
//   - null: no pairs.
// Inside texts, each byte that is not part of a valid UTF-8 sequence and each
// escape of an unpaired surrogate decodes as U+FFFD, as the robot software
// around the node reads them.
// Anything else is an error (code InvalidArgument): a syntax error anywhere
// (a raw control byte in a text and a leading byte order mark included), a
// member that is a number, boolean, object or array, or a top-level value
// other than an object or null. Syntax errors are reported before such type
// errors. The error text is valid UTF-8.
absl::StatusOr<std::map<std::string, std::string>> DecodeInferParams(std::string_view text);

}  // namespace kestrun::ros_service

#endif  // KESTRUN_ROS_SERVICE_INFER_PARAMS_H_
