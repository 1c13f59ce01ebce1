// Helpers of the typed ROS type suite: C records filled and compared through
// their member tables, so that one test body serves every generated type.
#ifndef KESTRUN_TESTS_ROS_TYPES_TEST_SUPPORT_H_
#define KESTRUN_TESTS_ROS_TYPES_TEST_SUPPORT_H_

#include <memory>
#include <string>
#include <vector>

#include "ros/rosidl/type_support.h"
#include "ros/types/types.h"

namespace kestrun::ros_types_test {

// Which values FillCRecord writes.
enum class Fill {
  kLow,    // minimum of every number, false, empty texts and lists
  kHigh,   // maximum of every number, true, long texts with zero bytes, long lists
  kMixed,  // values that vary by position, one-element lists, short texts with a zero byte
};

// Fills every member of an initialised C record (nested records and list
// elements included), releasing what it held. The placeholder member of an
// empty record keeps its value: no conversion carries it.
void FillCRecord(const ros_MessageMembers* members, void* record, Fill fill);

// Expects `got` to hold the same values as `want`, member by member; top-level
// members named in `skip` are not compared. Failures name the member path.
void ExpectSameContent(const ros_MessageMembers* members, const void* want, const void* got,
                       const std::vector<std::string>& skip = {});

// Expects the shape that a conversion into the C layout gives, at every depth:
// each text has a buffer of size + 1 bytes ending in a zero byte, each list has
// capacity = size, and null data exactly when it is empty.
void ExpectConversionLayout(const ros_MessageMembers* members, const void* record,
                            const std::vector<std::string>& skip = {});

// The top-level member named `name`; null when there is none.
const ros_MessageMember* FindMember(const ros_MessageMembers* members, const std::string& name);

// Registers the catalogue under test once; each test binary defines it.
void EnsureRosTypesRegistered();

using types::CRecord;

// One record type T as the suite sees it (see Describe<T> in ros_types_test.h).
struct TypeUnderTest {
  const types::MessageTypeSupport* ts = nullptr;      // T().GetTypeSupport()
  std::unique_ptr<types::Message> (*make)() = nullptr;  // a T as constructed, no defaults applied
  std::unique_ptr<types::Message> (*clone)(const types::Message&) = nullptr;  // T::Clone
  bool (*is_type)(const types::Message&) = nullptr;   // the message is a T
  std::vector<std::string> c_only;                    // members of the C record alone
};

// The bodies of the typed suite's tests.
void CheckRoundTrip(const TypeUnderTest& t);
void CheckFromCStructReplaces(const TypeUnderTest& t);
void CheckClone(const TypeUnderTest& t);
void CheckDefaults(const TypeUnderTest& t);
void CheckRegistration(const TypeUnderTest& t);
void CheckOtherTypeAborts(const TypeUnderTest& t);
void CheckCdrRoundTrip(const TypeUnderTest& t);

}  // namespace kestrun::ros_types_test

#endif  // KESTRUN_TESTS_ROS_TYPES_TEST_SUPPORT_H_
