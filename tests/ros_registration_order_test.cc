// The full registration order of the catalogue, pinned against a list built
// here from the checked-in type table: packages in dependency order; inside a
// package its messages in byte order of their names, then its services, whose
// names <X>, <X>_Request and <X>_Response are ordered together byte-wise; each
// name under two keys, first without and then with "msg" or "srv".
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "kestrun_ros_register_all.h"
#include "ros/types/typemap.h"

namespace {
namespace typemap = ::kestrun::typemap;

struct Expected {
  std::vector<std::string> messages;
  std::vector<std::string> services;
};

Expected FromCatalogue(const std::string& path) {
  const std::vector<std::string> packages = {"builtin_interfaces", "std_msgs",        "geometry_msgs",
                                             "sensor_msgs",        "diagnostic_msgs", "quorin_protocol"};
  std::map<std::string, std::set<std::string>> msgs;  // package -> message names
  std::map<std::string, std::set<std::string>> srvs;  // package -> service names
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string package, kind, type;
    std::getline(fields, package, '\t');
    std::getline(fields, kind, '\t');
    std::getline(fields, type, '\t');
    (kind == "msg" ? msgs : srvs)[package].insert(type);
  }
  Expected want;
  for (const std::string& pkg : packages) {
    for (const std::string& name : msgs[pkg]) {  // std::set orders byte-wise
      want.messages.push_back(pkg + "/" + name);
      want.messages.push_back(pkg + "/msg/" + name);
    }
    std::vector<std::pair<std::string, bool>> names;  // name, is a service
    for (const std::string& srv : srvs[pkg]) {
      names.emplace_back(srv, true);
      names.emplace_back(srv + "_Request", false);
      names.emplace_back(srv + "_Response", false);
    }
    std::sort(names.begin(), names.end());
    for (const auto& [name, is_service] : names) {
      auto& keys = is_service ? want.services : want.messages;
      keys.push_back(pkg + "/" + name);
      keys.push_back(pkg + "/srv/" + name);
    }
  }
  return want;
}

template <typename Registrations>
std::vector<std::string> Keys(const Registrations& registrations) {
  std::vector<std::string> keys;
  for (const auto& entry : registrations) keys.push_back(entry.first);
  return keys;
}

TEST(RegistrationOrder, MatchesTheCatalogueExactly) {
  kestrun::humble_msgs::RegisterAllRosTypes();
  const Expected want = FromCatalogue(KESTRUN_ROS_CATALOGUE_TSV);
  ASSERT_EQ(want.services.size(), 158u);
  ASSERT_EQ(want.messages.size(), 2u * (92 + 80) + 316u);
  EXPECT_EQ(Keys(typemap::ServiceRegistrations()), want.services);
  EXPECT_EQ(Keys(typemap::MessageRegistrations()), want.messages);
}

}  // namespace
