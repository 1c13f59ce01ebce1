// The process-wide message and service type maps.
//
// Types register once at start-up on the main thread, before anything reads
// the maps; each registration is kept in order so that it can be inspected.
#ifndef KESTRUN_ROS_TYPES_TYPEMAP_H_
#define KESTRUN_ROS_TYPES_TYPEMAP_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ros/types/types.h"

namespace kestrun::typemap {

void RegisterMessage(std::string_view name, const types::MessageTypeSupport& type_support);
void RegisterService(std::string_view name, const types::ServiceTypeSupport& type_support);

// Null when the name is not registered.
const types::MessageTypeSupport* FindMessage(std::string_view name);
const types::ServiceTypeSupport* FindService(std::string_view name);

// Every registration in the order it happened (a key registered twice keeps
// its latest value in the map and appears twice here).
const std::vector<std::pair<std::string, const types::MessageTypeSupport*>>& MessageRegistrations();
const std::vector<std::pair<std::string, const types::ServiceTypeSupport*>>& ServiceRegistrations();

}  // namespace kestrun::typemap

#endif  // KESTRUN_ROS_TYPES_TYPEMAP_H_
