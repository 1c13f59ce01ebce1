// Checks over the whole registered ROS catalogue; the typed suite of
// ros_types_test.h runs over every record type in the generated parts.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "kestrun_ros_register_all.h"
#include "ros/types/typemap.h"
#include "tests/ros_types_test.h"

namespace kestrun::ros_types_test {

void EnsureRosTypesRegistered() {
  static const bool once = (kestrun::humble_msgs::RegisterAllRosTypes(), true);
  (void)once;
}

namespace {

// Splits "pkg/T" into package and type; "pkg/msg/T" and "pkg/srv/T" give the folder too.
struct Key {
  std::string package, folder, name;
};
Key Split(const std::string& key) {
  Key k;
  const size_t first = key.find('/');
  const size_t last = key.rfind('/');
  k.package = key.substr(0, first);
  k.name = key.substr(last + 1);
  if (first != last) k.folder = key.substr(first + 1, last - first - 1);
  return k;
}

// Byte order of the names that a package's registrations follow: message
// types first, then the services with their records, each group by name.
template <typename Value>
void ExpectPairedKeysInOrder(const std::vector<std::pair<std::string, const Value*>>& registrations,
                             const std::set<std::string>& folders) {
  ASSERT_EQ(registrations.size() % 2, 0u);
  std::set<std::string> seen;
  std::map<std::string, std::pair<std::string, std::string>> last_by_package;  // folder, name
  for (size_t i = 0; i < registrations.size(); i += 2) {
    const Key short_key = Split(registrations[i].first);
    const Key long_key = Split(registrations[i + 1].first);
    SCOPED_TRACE(registrations[i].first);
    EXPECT_TRUE(short_key.folder.empty());
    EXPECT_EQ(long_key.package, short_key.package);
    EXPECT_EQ(long_key.name, short_key.name);
    EXPECT_EQ(folders.count(long_key.folder), 1u) << long_key.folder;
    EXPECT_EQ(registrations[i].second, registrations[i + 1].second);
    EXPECT_TRUE(seen.insert(registrations[i].first).second) << "registered twice";
    EXPECT_TRUE(seen.insert(registrations[i + 1].first).second) << "registered twice";
    auto [it, first] = last_by_package.try_emplace(short_key.package, long_key.folder, short_key.name);
    if (!first) {
      // msg before srv; within a folder, names ascending.
      EXPECT_LT(it->second, std::make_pair(long_key.folder, short_key.name));
      it->second = {long_key.folder, short_key.name};
    }
  }
}

TEST(Catalogue, EveryTypeRegistersUnderTwoKeysOnceInByteOrder) {
  EnsureRosTypesRegistered();
  ExpectPairedKeysInOrder(typemap::MessageRegistrations(), {"msg", "srv"});
  ExpectPairedKeysInOrder(typemap::ServiceRegistrations(), {"srv"});
  EXPECT_NE(typemap::FindService("quorin_protocol/srv/CloudInfer"), nullptr);
}

}  // namespace
}  // namespace kestrun::ros_types_test
