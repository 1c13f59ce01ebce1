// ROS names: node names, namespaces and service names, resolved and
// validated as the ROS naming rules say.
#ifndef KESTRUN_ROS_RCL_NAMES_H_
#define KESTRUN_ROS_RCL_NAMES_H_

#include <string>
#include <string_view>

#include "absl/status/status.h"
#include "absl/status/statusor.h"

namespace kestrun::ros {

// A node name: not empty, only letters, digits and '_', not starting with a
// digit. Error: "invalid node name: ...".
absl::Status ValidateNodeName(std::string_view name);

// The absolute form of a node namespace ("" is "/", "ns" is "/ns"), which
// must then be "/" or "/"-separated tokens of letters, digits and '_', none
// empty or starting with a digit, with no trailing '/'. Error:
// "invalid node namespace: ...".
absl::StatusOr<std::string> NormalizeNamespace(std::string_view node_namespace);

// The fully-qualified form of the service name `name` of the node
// `node_name` in `node_namespace`: "/x" stays, "x" becomes
// namespace + "/x", "~" and "~/x" stand for the node's own fully-qualified
// name. The name must be a valid ROS topic name. Error:
// "invalid service name: ...".
absl::StatusOr<std::string> ExpandServiceName(std::string_view name, std::string_view node_name,
                                              std::string_view node_namespace);

}  // namespace kestrun::ros

#endif  // KESTRUN_ROS_RCL_NAMES_H_
