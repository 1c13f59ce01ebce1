// DDS names of ROS topics, services and types.
#ifndef KESTRUN_ROS_RMW_NAMES_H_
#define KESTRUN_ROS_RMW_NAMES_H_

#include <string>
#include <string_view>

#include "ros/rosidl/type_support.h"

namespace kestrun::ros::dds {

// Topics of the service with the fully-qualified name `service` ("/x"):
// "rq/xRequest" and "rr/xReply".
inline std::string RequestTopicName(std::string_view service) {
  return "rq" + std::string(service) + "Request";
}
inline std::string ReplyTopicName(std::string_view service) { return "rr" + std::string(service) + "Reply"; }

// "<package>::<msg|srv>::dds_::<Name>_", e.g. "quorin_protocol::srv::dds_::CloudInfer_Request_".
inline std::string DdsTypeName(const ros_MessageMembers& type) {
  return std::string(type.package_name) + "::" + type.subfolder + "::dds_::" + type.message_name + "_";
}

}  // namespace kestrun::ros::dds

#endif  // KESTRUN_ROS_RMW_NAMES_H_
