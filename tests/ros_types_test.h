// The typed suite over generated ROS record types.
//
// Generated sources instantiate it over every record type of a catalogue
// (INSTANTIATE_TYPED_TEST_SUITE_P(PartN, RosTypesTest, ...)), so each test
// below runs once per message, request and response type. Values come from
// the C member tables (tests/ros_types_test_support.h): a C record is filled
// generically, converted to the record and back, and compared member by
// member.
#ifndef KESTRUN_TESTS_ROS_TYPES_TEST_H_
#define KESTRUN_TESTS_ROS_TYPES_TEST_H_

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "ros/types/typemap.h"
#include "ros/types/types.h"
#include "tests/ros_types_test_support.h"

namespace kestrun::ros_types_test {

// Members of T's C record that the record lacks; the generated parts
// specialise this for the records that have any.
template <typename T>
struct COnlyMembers {
  static std::vector<std::string> Names() { return {}; }
};

// Registers the catalogue under test once; each test binary defines it.
void EnsureRosTypesRegistered();

// A C record made by a type support, released when it goes out of scope.
class CRecord {
 public:
  explicit CRecord(const types::MessageTypeSupport& ts) : ts_(ts), c_(ts.PrepareMemory()) {}
  ~CRecord() { ts_.ReleaseMemory(c_); }
  CRecord(const CRecord&) = delete;
  CRecord& operator=(const CRecord&) = delete;
  void* get() const { return c_; }

 private:
  const types::MessageTypeSupport& ts_;
  void* c_;
};

// A message that no type support accepts.
struct ForeignMessage final : types::Message {
  std::unique_ptr<types::Message> CloneMsg() const override { return std::make_unique<ForeignMessage>(); }
  const types::MessageTypeSupport& GetTypeSupport() const override { std::abort(); }
  void SetDefaults() override {}
};

template <typename T>
class RosTypesTest : public ::testing::Test {
 protected:
  const types::MessageTypeSupport& ts() const { return T().GetTypeSupport(); }
  const ros_MessageMembers* members() const { return ts().TypeSupport()->members; }
  std::vector<std::string> c_only() const { return COnlyMembers<T>::Names(); }
  bool empty() const {
    return members()->member_count == 1 &&
           std::string(members()->members[0].name) == "structure_needs_at_least_one_member";
  }

  // A record read from a C record filled with `fill`.
  T RecordOf(Fill fill) const {
    CRecord c(ts());
    FillCRecord(members(), c.get(), fill);
    T record;
    ts().FromCStruct(record, c.get());
    return record;
  }

  // Expects `record` to convert into what a C record filled with `fill` holds.
  void ExpectConvertsTo(const types::Message& record, Fill fill) const {
    CRecord want(ts());
    FillCRecord(members(), want.get(), fill);
    CRecord got(ts());
    ts().AsCStruct(got.get(), record);
    ExpectSameContent(members(), want.get(), got.get(), c_only());
  }
};

TYPED_TEST_SUITE_P(RosTypesTest);

constexpr Fill kFills[] = {Fill::kLow, Fill::kHigh, Fill::kMixed};

TYPED_TEST_P(RosTypesTest, RoundTripThroughTheCLayoutKeepsEveryValue) {
  for (Fill fill : kFills) {
    SCOPED_TRACE(static_cast<int>(fill));
    CRecord in(this->ts());
    FillCRecord(this->members(), in.get(), fill);
    std::unique_ptr<types::Message> record = this->ts().New();
    ASSERT_NE(dynamic_cast<TypeParam*>(record.get()), nullptr);
    this->ts().FromCStruct(*record, in.get());

    CRecord out(this->ts());
    this->ts().AsCStruct(out.get(), *record);
    ExpectSameContent(this->members(), in.get(), out.get(), this->c_only());
    ExpectConversionLayout(this->members(), out.get(), this->c_only());

    // Members of the C record alone keep the value that create gave them.
    CRecord fresh(this->ts());
    for (const std::string& name : this->c_only()) {
      const ros_MessageMember* m = FindMember(this->members(), name);
      ASSERT_NE(m, nullptr) << name;
      ros_MessageMembers one = *this->members();
      one.member_count = 1;
      one.members = m;
      ExpectSameContent(&one, fresh.get(), out.get());
    }

    // Back into a record and out again, now into a C record already filled
    // with other values: everything is replaced.
    TypeParam again;
    this->ts().FromCStruct(again, out.get());
    CRecord filled(this->ts());
    FillCRecord(this->members(), filled.get(), fill == Fill::kHigh ? Fill::kMixed : Fill::kHigh);
    this->ts().AsCStruct(filled.get(), again);
    ExpectSameContent(this->members(), in.get(), filled.get(), this->c_only());
    ExpectConversionLayout(this->members(), filled.get(), this->c_only());
  }
}

TYPED_TEST_P(RosTypesTest, FromCStructReplacesEveryField) {
  // Emptied lists and texts in the C record empty those of the record.
  for (Fill from : {Fill::kHigh, Fill::kMixed}) {
    for (Fill to : kFills) {
      if (from == to) continue;
      TypeParam record = this->RecordOf(from);
      CRecord c(this->ts());
      FillCRecord(this->members(), c.get(), to);
      this->ts().FromCStruct(record, c.get());
      this->ExpectConvertsTo(record, to);
    }
  }
}

TYPED_TEST_P(RosTypesTest, CloneIsDeepAndIndependent) {
  TypeParam source = this->RecordOf(Fill::kHigh);
  TypeParam copy = source.Clone();
  std::unique_ptr<types::Message> generic = source.CloneMsg();
  ASSERT_NE(dynamic_cast<TypeParam*>(generic.get()), nullptr);

  CRecord other(this->ts());
  FillCRecord(this->members(), other.get(), Fill::kMixed);
  this->ts().FromCStruct(source, other.get());

  this->ExpectConvertsTo(copy, Fill::kHigh);
  this->ExpectConvertsTo(*generic, Fill::kHigh);
  this->ExpectConvertsTo(source, Fill::kMixed);
}

TYPED_TEST_P(RosTypesTest, NewAndSetDefaultsGiveTheDefaultsOfCreate) {
  CRecord fresh(this->ts());
  std::unique_ptr<types::Message> made = this->ts().New();
  CRecord from_new(this->ts());
  this->ts().AsCStruct(from_new.get(), *made);
  ExpectSameContent(this->members(), fresh.get(), from_new.get());

  TypeParam record = this->RecordOf(Fill::kHigh);
  record.SetDefaults();
  CRecord from_defaults(this->ts());
  this->ts().AsCStruct(from_defaults.get(), record);
  ExpectSameContent(this->members(), fresh.get(), from_defaults.get());
}

TYPED_TEST_P(RosTypesTest, RegisteredUnderBothKeys) {
  EnsureRosTypesRegistered();
  const types::MessageTypeSupport* ts = &this->ts();
  const rosidl_message_type_support_t* handle = ts->TypeSupport();
  ASSERT_NE(handle, nullptr);
  EXPECT_STREQ(handle->typesupport_identifier, ros_kTypesupportIdentifier);
  EXPECT_EQ(handle, ts->TypeSupport());
  const std::string package = this->members()->package_name;
  const std::string name = this->members()->message_name;
  EXPECT_EQ(typemap::FindMessage(package + "/" + name), ts);
  EXPECT_EQ(typemap::FindMessage(package + "/" + this->members()->subfolder + "/" + name), ts);
  EXPECT_EQ(&TypeParam().GetTypeSupport(), ts);
}

TYPED_TEST_P(RosTypesTest, ConversionOfAnotherMessageTypeAborts) {
  ForeignMessage foreign;
  CRecord c(this->ts());
  if (this->empty()) {
    // A record without fields converts nothing and takes any message.
    this->ts().AsCStruct(c.get(), foreign);
    this->ts().FromCStruct(foreign, c.get());
    return;
  }
  EXPECT_DEATH(this->ts().AsCStruct(c.get(), foreign), "message of another type");
  EXPECT_DEATH(this->ts().FromCStruct(foreign, c.get()), "message of another type");
}

REGISTER_TYPED_TEST_SUITE_P(RosTypesTest, RoundTripThroughTheCLayoutKeepsEveryValue, FromCStructReplacesEveryField,
                            CloneIsDeepAndIndependent, NewAndSetDefaultsGiveTheDefaultsOfCreate,
                            RegisteredUnderBothKeys, ConversionOfAnotherMessageTypeAborts);

}  // namespace kestrun::ros_types_test

#endif  // KESTRUN_TESTS_ROS_TYPES_TEST_H_
