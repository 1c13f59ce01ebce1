// The typed suite over generated ROS record types.
//
// Generated sources instantiate it over every record type of a catalogue
// (INSTANTIATE_TYPED_TEST_SUITE_P(PartN, RosTypesTest, ...)), so each test
// below runs once per message, request and response type. Values come from
// the C member tables: a C record is filled generically, converted to the
// record and back, and compared member by member. The bodies live in
// ros_types_test_support.cc.
#ifndef KESTRUN_TESTS_ROS_TYPES_TEST_H_
#define KESTRUN_TESTS_ROS_TYPES_TEST_H_

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "ros/types/types.h"
#include "tests/ros_types_test_support.h"

namespace kestrun::ros_types_test {

// Members of T's C record that the record lacks; the generated parts
// specialise this for the records that have any.
template <typename T>
struct COnlyMembers {
  static std::vector<std::string> Names() { return {}; }
};

// T behind a face that does not depend on T, so that the test bodies are
// compiled once (ros_types_test_support.cc) rather than once per type.
template <typename T>
TypeUnderTest Describe() {
  TypeUnderTest t;
  t.ts = &T().GetTypeSupport();
  t.make = [] { return std::unique_ptr<types::Message>(new T()); };
  t.clone = [](const types::Message& msg) {
    return std::unique_ptr<types::Message>(new T(dynamic_cast<const T&>(msg).Clone()));
  };
  t.is_type = [](const types::Message& msg) { return dynamic_cast<const T*>(&msg) != nullptr; };
  t.c_only = COnlyMembers<T>::Names();
  return t;
}

template <typename T>
class RosTypesTest : public ::testing::Test {};

TYPED_TEST_SUITE_P(RosTypesTest);

TYPED_TEST_P(RosTypesTest, RoundTripThroughTheCLayoutKeepsEveryValue) {
  CheckRoundTrip(Describe<TypeParam>());
}

TYPED_TEST_P(RosTypesTest, FromCStructReplacesEveryField) { CheckFromCStructReplaces(Describe<TypeParam>()); }

TYPED_TEST_P(RosTypesTest, CloneIsDeepAndIndependent) { CheckClone(Describe<TypeParam>()); }

TYPED_TEST_P(RosTypesTest, NewAndSetDefaultsGiveTheDefaultsOfCreate) { CheckDefaults(Describe<TypeParam>()); }

TYPED_TEST_P(RosTypesTest, RegisteredUnderBothKeys) { CheckRegistration(Describe<TypeParam>()); }

TYPED_TEST_P(RosTypesTest, ConversionOfAnotherMessageTypeAborts) {
  CheckOtherTypeAborts(Describe<TypeParam>());
}

TYPED_TEST_P(RosTypesTest, RoundTripThroughCdrKeepsEveryValue) { CheckCdrRoundTrip(Describe<TypeParam>()); }

REGISTER_TYPED_TEST_SUITE_P(RosTypesTest, RoundTripThroughTheCLayoutKeepsEveryValue, FromCStructReplacesEveryField,
                            CloneIsDeepAndIndependent, NewAndSetDefaultsGiveTheDefaultsOfCreate,
                            RegisteredUnderBothKeys, ConversionOfAnotherMessageTypeAborts,
                            RoundTripThroughCdrKeepsEveryValue);

}  // namespace kestrun::ros_types_test

#endif  // KESTRUN_TESTS_ROS_TYPES_TEST_H_
