/*
 * Keeps two process-wide registries, one for message type supports and one for service type
 * supports, each looked up by name. Each registry is a Map that stores a pointer to the registered
 * object in a name index and also appends it to a log of registrations in call order. The
 * registries are created on first use and never destroyed. Registered objects are not copied, so
 * they must outlive every lookup.
 */
#include "ros/types/typemap.h"

#include <map>

namespace kestrun::typemap {
namespace {

template <typename T>
struct Map {
  // std::less<> lets Find search by string_view without building a std::string.
  std::map<std::string, const T*, std::less<>> by_name;
  std::vector<std::pair<std::string, const T*>> order;

  void Register(std::string_view name, const T& value) {
    // A name registered again overwrites the index entry, while the log keeps both registrations.
    by_name[std::string(name)] = &value;
    order.emplace_back(std::string(name), &value);
  }
  const T* Find(std::string_view name) const {
    auto it = by_name.find(name);
    return it == by_name.end() ? nullptr : it->second;
  }
};

Map<types::MessageTypeSupport>& Messages() {
  // Created on first call, so a registration made from another file's static initializer still
  // finds the map built.
  static auto* map = new Map<types::MessageTypeSupport>();
  return *map;
}

Map<types::ServiceTypeSupport>& Services() {
  static auto* map = new Map<types::ServiceTypeSupport>();
  return *map;
}

}  // namespace

void RegisterMessage(std::string_view name, const types::MessageTypeSupport& type_support) {
  Messages().Register(name, type_support);
}

void RegisterService(std::string_view name, const types::ServiceTypeSupport& type_support) {
  Services().Register(name, type_support);
}

const types::MessageTypeSupport* FindMessage(std::string_view name) { return Messages().Find(name); }
const types::ServiceTypeSupport* FindService(std::string_view name) { return Services().Find(name); }

const std::vector<std::pair<std::string, const types::MessageTypeSupport*>>& MessageRegistrations() {
  return Messages().order;
}
const std::vector<std::pair<std::string, const types::ServiceTypeSupport*>>& ServiceRegistrations() {
  return Services().order;
}

}  // namespace kestrun::typemap
