// Behaviour of generated bindings that the typed suite cannot see generically:
// declared defaults, constants, member tables, C-only members, records
// without fields, list operations and registration order. The test packages
// live in codegen/testdata.
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "kestrun_test_base/msg/Thing.hpp"
#include "kestrun_test_msgs/msg/AllKinds.hpp"
#include "kestrun_test_msgs/msg/Lists.hpp"
#include "kestrun_test_msgs/msg/Nested.hpp"
#include "kestrun_test_msgs/srv/Check.hpp"
#include "kestrun_test_msgs/srv/CheckParallel.hpp"
#include "kestrun_test_msgs/srv/Idle.hpp"
#include "kestrun_test_register_all.h"
#include "ros/types/typemap.h"
#include "tests/ros_types_test.h"

namespace kestrun::ros_types_test {

// A function-local static runs RegisterAllRosTypes once per process however many tests call this;
// C++ makes that first initialisation thread-safe.
void EnsureRosTypesRegistered() {
  static const bool once = (kestrun::codegen_test::RegisterAllRosTypes(), true);
  (void)once;
}

}  // namespace kestrun::ros_types_test

namespace {

using namespace std::string_literals;

namespace typemap = ::kestrun::typemap;
namespace types = ::kestrun::types;
using kestrun::ros_types_test::CRecord;
namespace base = kestrun_test_base::msg;
namespace msgs = kestrun_test_msgs::msg;
namespace srvs = kestrun_test_msgs::srv;

// Every type is registered twice, as package/Name and with the msg or srv folder, the two keys
// next to each other; packages and names come in byte order, so kestrun_test_base precedes
// kestrun_test_msgs.
TEST(Registration, RunsPerPackageInByteOrderUnderTwoKeys) {
  kestrun::ros_types_test::EnsureRosTypesRegistered();
  // Service request and response records appear here among the messages, 14 types in all, hence 28
  // entries.
  const std::vector<std::pair<std::string, const types::MessageTypeSupport*>> messages = {
      {"kestrun_test_base/Empty", &base::EmptyTypeSupport},
      {"kestrun_test_base/msg/Empty", &base::EmptyTypeSupport},
      {"kestrun_test_base/Quat", &base::QuatTypeSupport},
      {"kestrun_test_base/msg/Quat", &base::QuatTypeSupport},
      {"kestrun_test_base/Thing", &base::ThingTypeSupport},
      {"kestrun_test_base/msg/Thing", &base::ThingTypeSupport},
      {"kestrun_test_msgs/AllKinds", &msgs::AllKindsTypeSupport},
      {"kestrun_test_msgs/msg/AllKinds", &msgs::AllKindsTypeSupport},
      {"kestrun_test_msgs/Element", &msgs::ElementTypeSupport},
      {"kestrun_test_msgs/msg/Element", &msgs::ElementTypeSupport},
      {"kestrun_test_msgs/FixedArrays", &msgs::FixedArraysTypeSupport},
      {"kestrun_test_msgs/msg/FixedArrays", &msgs::FixedArraysTypeSupport},
      {"kestrun_test_msgs/Lists", &msgs::ListsTypeSupport},
      {"kestrun_test_msgs/msg/Lists", &msgs::ListsTypeSupport},
      {"kestrun_test_msgs/Nested", &msgs::NestedTypeSupport},
      {"kestrun_test_msgs/msg/Nested", &msgs::NestedTypeSupport},
      // "Check" < "CheckParallel" < "CheckParallel_..." < "Check_...": '_' sorts after letters.
      {"kestrun_test_msgs/CheckParallel_Request", &srvs::CheckParallel_RequestTypeSupport},
      {"kestrun_test_msgs/srv/CheckParallel_Request", &srvs::CheckParallel_RequestTypeSupport},
      {"kestrun_test_msgs/CheckParallel_Response", &srvs::CheckParallel_ResponseTypeSupport},
      {"kestrun_test_msgs/srv/CheckParallel_Response", &srvs::CheckParallel_ResponseTypeSupport},
      {"kestrun_test_msgs/Check_Request", &srvs::Check_RequestTypeSupport},
      {"kestrun_test_msgs/srv/Check_Request", &srvs::Check_RequestTypeSupport},
      {"kestrun_test_msgs/Check_Response", &srvs::Check_ResponseTypeSupport},
      {"kestrun_test_msgs/srv/Check_Response", &srvs::Check_ResponseTypeSupport},
      {"kestrun_test_msgs/Idle_Request", &srvs::Idle_RequestTypeSupport},
      {"kestrun_test_msgs/srv/Idle_Request", &srvs::Idle_RequestTypeSupport},
      {"kestrun_test_msgs/Idle_Response", &srvs::Idle_ResponseTypeSupport},
      {"kestrun_test_msgs/srv/Idle_Response", &srvs::Idle_ResponseTypeSupport},
  };
  // Vector equality checks count and order as well as contents.
  EXPECT_EQ(typemap::MessageRegistrations(), messages);
  // Services have their own registry, with the same two keys each.
  const std::vector<std::pair<std::string, const types::ServiceTypeSupport*>> services = {
      {"kestrun_test_msgs/Check", &srvs::CheckTypeSupport},
      {"kestrun_test_msgs/srv/Check", &srvs::CheckTypeSupport},
      {"kestrun_test_msgs/CheckParallel", &srvs::CheckParallelTypeSupport},
      {"kestrun_test_msgs/srv/CheckParallel", &srvs::CheckParallelTypeSupport},
      {"kestrun_test_msgs/Idle", &srvs::IdleTypeSupport},
      {"kestrun_test_msgs/srv/Idle", &srvs::IdleTypeSupport},
  };
  EXPECT_EQ(typemap::ServiceRegistrations(), services);
  // The service's request and response supports are the very objects registered as messages,
  // compared by address.
  EXPECT_EQ(&srvs::CheckTypeSupport.Request(), &srvs::Check_RequestTypeSupport);
  EXPECT_EQ(&srvs::CheckTypeSupport.Response(), &srvs::Check_ResponseTypeSupport);
}

// A plainly constructed record is zeroed; declared defaults come only from NewAllKinds and from
// the C create path.
TEST(DeclaredDefaults, ApplyToNewRecordsAndCreatedCRecords) {
  const msgs::AllKinds zero;
  EXPECT_FALSE(zero.on);
  EXPECT_EQ(zero.u64_default, 0u);
  EXPECT_TRUE(zero.text_default.empty());

  const msgs::AllKinds record = msgs::NewAllKinds();
  EXPECT_TRUE(record.on);
  EXPECT_EQ(record.octet_default, 0x7f);
  EXPECT_EQ(record.letter_default, 65);
  // Defaults at the extremes of each integer type must come through generation unchanged.
  EXPECT_EQ(record.i8_default, -128);
  EXPECT_EQ(record.u16_default, 65535);
  EXPECT_EQ(record.i32_default, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(record.i64_default, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(record.u64_default, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(record.f32_default, 1.5f);
  EXPECT_EQ(record.f64_default, -2.25e-3);
  // The '#' inside the quoted default stays as text, and the escaped quotes come out as plain
  // quotes.
  EXPECT_EQ(record.text_default, "hash # inside, \"quoted\"");
  // This default is exactly eight characters long.
  EXPECT_EQ(record.short_default, "eight ch");
  // Fields without a declared default stay zero or empty.
  EXPECT_FALSE(record.flag);
  EXPECT_TRUE(record.text.empty());

  // CRecord builds the C struct through the type support; its initialisation applies the same
  // defaults.
  CRecord c(msgs::AllKindsTypeSupport);
  const auto* created = static_cast<const kestrun_test_msgs__msg__AllKinds*>(c.get());
  EXPECT_TRUE(created->on);
  EXPECT_EQ(created->u64_default, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(created->f32_default, 1.5f);
  // C strings are a data pointer with a size, so they are compared as std::string.
  EXPECT_EQ(std::string(created->text_default.data, created->text_default.size), record.text_default);
  EXPECT_EQ(created->text.size, 0u);
}

// Defaults reach records nested directly or inside fixed arrays, but a list's elements are not
// given defaults.
TEST(DeclaredDefaults, ReachNestedRecordsButNotListElements) {
  msgs::Nested record = msgs::NewNested();
  EXPECT_EQ(record.orientation.w, 1.0);
  EXPECT_EQ(record.orientation.x, 0.0);
  EXPECT_EQ(record.element.orientation.w, 1.0);
  EXPECT_EQ(record.arrays.orientations[0].w, 1.0);
  EXPECT_EQ(record.arrays.orientations[1].w, 1.0);
  EXPECT_EQ(record.arrays.pair[1].orientation.w, 1.0);
  // The constructor alone applies no nested defaults: w stays 0.
  EXPECT_EQ(msgs::Nested().orientation.w, 0.0);

  msgs::Lists lists = msgs::NewLists();
  lists.elements.resize(2);
  // SetDefaults empties the list rather than applying defaults to the two elements it held.
  lists.SetDefaults();
  EXPECT_TRUE(lists.elements.empty());

  // Service responses get nested defaults too.
  srvs::Check_Response response = srvs::NewCheck_Response();
  EXPECT_EQ(response.orientation.w, 1.0);
}

TEST(Constants, HaveTheirTypesAndValuesInCAndCpp) {
  // The constants keep their declared widths and signedness, checked at compile time.
  static_assert(std::is_same_v<decltype(msgs::AllKinds::INT8), const int8_t>);
  static_assert(std::is_same_v<decltype(msgs::AllKinds::UINT64_HIGHEST), const uint64_t>);
  static_assert(std::is_same_v<decltype(msgs::AllKinds::FLOAT32), const float>);
  static_assert(std::is_same_v<decltype(msgs::AllKinds::TRUE_CONSTANT), const bool>);
  static_assert(msgs::AllKinds::BYTE_CONSTANT == 255);
  static_assert(msgs::AllKinds::CHAR_CONSTANT == 90);
  static_assert(msgs::AllKinds::INT8 == -1);
  static_assert(msgs::AllKinds::UINT8 == 200);
  static_assert(msgs::AllKinds::INT16_LOWEST == -32768);
  static_assert(msgs::AllKinds::UINT16 == 65535);
  // The limits of each integer width are compared with numeric_limits, so no value is narrowed or
  // wrapped.
  static_assert(msgs::AllKinds::INT32_LOWEST == std::numeric_limits<int32_t>::min());
  static_assert(msgs::AllKinds::UINT32_HIGHEST == std::numeric_limits<uint32_t>::max());
  static_assert(msgs::AllKinds::INT64_LOWEST == std::numeric_limits<int64_t>::min());
  static_assert(msgs::AllKinds::UINT64_HIGHEST == std::numeric_limits<uint64_t>::max());
  static_assert(msgs::AllKinds::FLOAT32 == 0.25f);
  static_assert(msgs::AllKinds::FLOAT64 == -1e300);
  // The '#' inside the constant text is kept, not treated as a comment.
  EXPECT_STREQ(msgs::AllKinds::TEXT, "a constant text # with a hash kept");

  // The C names join package, folder, type and constant with double underscores and carry the same
  // values.
  EXPECT_EQ(kestrun_test_msgs__msg__AllKinds__INT8, -1);
  EXPECT_EQ(kestrun_test_msgs__msg__AllKinds__UINT64_HIGHEST, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(kestrun_test_msgs__msg__AllKinds__INT64_LOWEST, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(kestrun_test_msgs__msg__AllKinds__FLOAT64, -1e300);
  // STREQ compares contents, so the C and C++ texts match without being one object.
  EXPECT_STREQ(kestrun_test_msgs__msg__AllKinds__TEXT, msgs::AllKinds::TEXT);
}

TEST(MemberTables, DescribeKindsBoundsAndArrays) {
  // One expected member: the table it belongs to, its name, kind, array kind, array size or
  // sequence bound, string bound, and the table of its element type when it is a message.
  struct Want {
    const ros_MessageMembers* members;
    const char* name;
    ros_TypeId type;
    ros_ArrayKind array;
    size_t array_size;
    size_t string_bound;
    const ros_MessageMembers* members_of;
  };
  // octet maps to the byte kind and letter to UINT8; a bounded sequence keeps its bound in
  // array_size (3 for bounded, 0 for the unbounded things); a string limit is in
  // string_upper_bound (8, or 4 per element of short_texts); the empty base message has one uint8
  // placeholder member.
  const Want cases[] = {
      {&kestrun_test_msgs__msg__AllKinds__members, "octet", ros_TYPE_BYTE, ros_ARRAY_NONE, 0, 0, nullptr},
      {&kestrun_test_msgs__msg__AllKinds__members, "letter", ros_TYPE_UINT8, ros_ARRAY_NONE, 0, 0, nullptr},
      {&kestrun_test_msgs__msg__AllKinds__members, "f32", ros_TYPE_FLOAT32, ros_ARRAY_NONE, 0, 0, nullptr},
      {&kestrun_test_msgs__msg__AllKinds__members, "short_text", ros_TYPE_STRING, ros_ARRAY_NONE, 0, 8, nullptr},
      {&kestrun_test_msgs__msg__Lists__members, "bounded", ros_TYPE_FLOAT64, ros_ARRAY_SEQUENCE, 3, 0, nullptr},
      {&kestrun_test_msgs__msg__Lists__members, "short_texts", ros_TYPE_STRING, ros_ARRAY_SEQUENCE, 0, 4, nullptr},
      {&kestrun_test_msgs__msg__Lists__members, "things", ros_TYPE_MESSAGE, ros_ARRAY_SEQUENCE, 0, 0,
       &kestrun_test_base__msg__Thing__members},
      {&kestrun_test_msgs__msg__Lists__members, "few_elements", ros_TYPE_MESSAGE, ros_ARRAY_SEQUENCE, 2, 0,
       &kestrun_test_msgs__msg__Element__members},
      {&kestrun_test_msgs__msg__FixedArrays__members, "covariance", ros_TYPE_FLOAT64, ros_ARRAY_FIXED, 36, 0, nullptr},
      {&kestrun_test_msgs__msg__FixedArrays__members, "pair", ros_TYPE_MESSAGE, ros_ARRAY_FIXED, 2, 0,
       &kestrun_test_msgs__msg__Element__members},
      {&kestrun_test_msgs__msg__Nested__members, "nothing", ros_TYPE_MESSAGE, ros_ARRAY_NONE, 0, 0,
       &kestrun_test_base__msg__Empty__members},
      {&kestrun_test_base__msg__Empty__members, "structure_needs_at_least_one_member", ros_TYPE_UINT8, ros_ARRAY_NONE,
       0, 0, nullptr},
      {&kestrun_test_msgs__srv__Check_Request__members, "goal_index", ros_TYPE_INT32, ros_ARRAY_NONE, 0, 0, nullptr},
  };
  // SCOPED_TRACE tags any failure with message.member, and ASSERT_NE ends the whole test when a
  // member is missing, before it is dereferenced.
  for (const Want& w : cases) {
    SCOPED_TRACE(std::string(w.members->message_name) + "." + w.name);
    const ros_MessageMember* m = kestrun::ros_types_test::FindMember(w.members, w.name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type_id, w.type);
    EXPECT_EQ(m->array_kind, w.array);
    EXPECT_EQ(m->array_size, w.array_size);
    EXPECT_EQ(m->string_upper_bound, w.string_bound);
    EXPECT_EQ(m->members_of, w.members_of);
  }
  // Definition order, offsets and the record size.
  const ros_MessageMembers& check = kestrun_test_msgs__srv__Check_Request__members;
  // The table lists all four members of the C struct, including goal_index, which the C++ record
  // lacks.
  ASSERT_EQ(check.member_count, 4u);
  const char* order[] = {"mode", "goal_index", "target", "constrained"};
  // offsetof on the C struct gives the offset each table entry must record.
  const size_t offsets[] = {offsetof(kestrun_test_msgs__srv__Check_Request, mode),
                            offsetof(kestrun_test_msgs__srv__Check_Request, goal_index),
                            offsetof(kestrun_test_msgs__srv__Check_Request, target),
                            offsetof(kestrun_test_msgs__srv__Check_Request, constrained)};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_STREQ(check.members[i].name, order[i]);
    EXPECT_EQ(check.members[i].offset, offsets[i]);
  }
  EXPECT_EQ(check.size_of, sizeof(kestrun_test_msgs__srv__Check_Request));
  // The single placeholder byte makes the empty struct one byte wide.
  EXPECT_EQ(kestrun_test_base__msg__Empty__members.size_of, 1u);
}

// Detection idiom: through void_t the specialisation is chosen only when T has an accessible
// goal_index member.
template <typename T, typename = void>
struct HasGoalIndex : std::false_type {};
template <typename T>
struct HasGoalIndex<T, std::void_t<decltype(std::declval<T>().goal_index)>> : std::true_type {};

TEST(COnlyMembers, AreNeitherWrittenNorRead) {
  static_assert(!HasGoalIndex<srvs::Check_Request>::value);
  static_assert(HasGoalIndex<kestrun_test_msgs__srv__Check_Request>::value);

  srvs::Check_Request record = srvs::NewCheck_Request();
  record.mode = 3;
  record.target = "shelf";
  CRecord c(srvs::Check_RequestTypeSupport);
  auto* check = static_cast<kestrun_test_msgs__srv__Check_Request*>(c.get());
  EXPECT_EQ(check->goal_index, 0);  // as create left it
  check->goal_index = 7;
  check->constrained = true;
  // AsCStruct leaves goal_index, which the C++ record lacks, untouched, and constrained keeps the
  // true set above, while mode and target are written.
  srvs::Check_RequestTypeSupport.AsCStruct(check, record);
  EXPECT_EQ(check->goal_index, 7);
  EXPECT_TRUE(check->constrained);
  EXPECT_EQ(check->mode, 3);
  EXPECT_EQ(std::string(check->target.data, check->target.size), "shelf");

  srvs::Check_Request back;
  // Reading back fills the C++ fields; goal_index has nowhere to go.
  srvs::Check_RequestTypeSupport.FromCStruct(back, check);
  EXPECT_EQ(back.mode, 3);
  EXPECT_EQ(back.target, "shelf");
  CRecord fresh(srvs::Check_RequestTypeSupport);
  srvs::Check_RequestTypeSupport.AsCStruct(fresh.get(), back);
  // A fresh C record written from back keeps goal_index at its created 0: the 7 did not travel
  // through the C++ record.
  EXPECT_EQ(static_cast<kestrun_test_msgs__srv__Check_Request*>(fresh.get())->goal_index, 0);
}

// CheckParallel_Request has no fields, so its conversions do nothing, whatever message they are
// handed.
TEST(EmptyRecords, ConvertNothingAndTakeAnyMessage) {
  srvs::CheckParallel_Request request;
  const msgs::AllKinds other = msgs::NewAllKinds();
  CRecord c(srvs::CheckParallel_RequestTypeSupport);
  auto* placeholder = static_cast<kestrun_test_msgs__srv__CheckParallel_Request*>(c.get());
  placeholder->structure_needs_at_least_one_member = 9;
  // An unrelated AllKinds is accepted and ignored; the placeholder keeps 9 through both calls.
  srvs::CheckParallel_RequestTypeSupport.AsCStruct(c.get(), other);
  srvs::CheckParallel_RequestTypeSupport.AsCStruct(c.get(), request);
  EXPECT_EQ(placeholder->structure_needs_at_least_one_member, 9);
  msgs::AllKinds target = msgs::NewAllKinds();
  // Reading into an AllKinds leaves it as it was: on stays true from NewAllKinds.
  srvs::CheckParallel_RequestTypeSupport.FromCStruct(target, c.get());
  EXPECT_TRUE(target.on);
  // New and CloneMsg still produce objects of the empty record's own dynamic type.
  EXPECT_NE(dynamic_cast<srvs::CheckParallel_Request*>(srvs::CheckParallel_RequestTypeSupport.New().get()), nullptr);
  EXPECT_NE(dynamic_cast<srvs::CheckParallel_Request*>(request.CloneMsg().get()), nullptr);
  // Records with fields of the same service still have their constructor.
  EXPECT_FALSE(srvs::NewCheckParallel_Response().success);
  // Empty message types keep theirs.
  (void)base::NewEmpty();
}

// CloneElementSlice resizes the target to the source's length, from empty, equal or longer
// targets, and copies every element deeply.
TEST(ListOperations, CloneSliceMakesTheTargetACopy) {
  std::vector<msgs::Element> source(3);
  for (int i = 0; i < 3; ++i) {
    source[i].id = i + 1;
    source[i].name = "element " + std::to_string(i);
    source[i].data = {uint8_t(i), 0xff};
  }
  for (size_t target_size : {0, 3, 5}) {
    SCOPED_TRACE(target_size);
    std::vector<msgs::Element> target(target_size);
    msgs::CloneElementSlice(target, source);
    ASSERT_EQ(target.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(target[i].id, i + 1);
      EXPECT_EQ(target[i].name, source[i].name);
      EXPECT_EQ(target[i].data, source[i].data);
    }
    // Appending to the copy leaves the source's two bytes alone: no buffer is shared.
    target[0].data.push_back(1);
    EXPECT_EQ(source[0].data.size(), 2u);
  }
}

// to_C allocates one block holding exactly size elements, capacity equal to size, and each
// element's readings are sized the same way.
TEST(ListOperations, ToCGivesOneExactBlockAndReleasesTheOldOne) {
  std::vector<base::Thing> things(4);
  for (size_t i = 0; i < things.size(); ++i) {
    things[i] = base::NewThing();
    // Labels of 0, 10, 20 and 30 characters and i readings of -7, so each element's nested sizes
    // differ.
    things[i].label = std::string(i * 10, 'l');
    things[i].readings.assign(i, int16_t(-7));
  }
  kestrun_test_base__msg__Thing__Sequence c{};
  base::Thing__Sequence_to_C(&c, things);
  ASSERT_NE(c.data, nullptr);
  EXPECT_EQ(c.size, 4u);
  EXPECT_EQ(c.capacity, 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(c.data[i].label.size, i * 10);
    // w is 1.0 because each Thing came from NewThing and was copied across.
    EXPECT_EQ(c.data[i].orientation.w, 1.0);
    EXPECT_EQ(c.data[i].readings.size, i);
    EXPECT_EQ(c.data[i].readings.capacity, i);
  }
  things.resize(1);
  base::Thing__Sequence_to_C(&c, things);  // the old block and its texts are released
  EXPECT_EQ(c.size, 1u);
  EXPECT_EQ(c.capacity, 1u);
  // An empty list releases the block and leaves a null pointer with size and capacity zero.
  base::Thing__Sequence_to_C(&c, {});
  EXPECT_EQ(c.data, nullptr);
  EXPECT_EQ(c.size, 0u);
  EXPECT_EQ(c.capacity, 0u);
}

TEST(ListOperations, FromCCopiesExactlyAndEmptiesOnSizeZeroOrNoData) {
  kestrun_test_msgs__msg__Element__Sequence c{};
  // The C init gives both elements their C defaults; only the second is then changed.
  ASSERT_TRUE(kestrun_test_msgs__msg__Element__Sequence__init(&c, 2));
  c.data[1].id = 42;
  ASSERT_TRUE(rosidl_runtime_c__String__assign(&c.data[1].name, "second"));
  std::vector<msgs::Element> list(5);
  // The five-element list is cut to the C size of two, every element overwritten.
  msgs::Element__Sequence_from_C(list, &c);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].id, 42);
  EXPECT_EQ(list[1].name, "second");
  EXPECT_EQ(list[0].orientation.w, 1.0);  // from the C record's init

  // After fini the sequence is empty, and reading it empties the list.
  kestrun_test_msgs__msg__Element__Sequence__fini(&c);
  msgs::Element__Sequence_from_C(list, &c);
  EXPECT_TRUE(list.empty());

  list.resize(3);
  // Fields in order data, size, capacity: a size of 3 with null data still yields an empty list.
  kestrun_test_msgs__msg__Element__Sequence dataless{nullptr, 3, 3};
  msgs::Element__Sequence_from_C(list, &dataless);
  EXPECT_TRUE(list.empty());
}

// Any non-zero byte, here 2 or 0xff, reads as true, and writing back stores 1 for true.
TEST(Booleans, ReadAsTrueForAnyNonZeroByteAtAnyDepth) {
  CRecord c(msgs::FixedArraysTypeSupport);
  auto* arrays = static_cast<kestrun_test_msgs__msg__FixedArrays*>(c.get());
  const unsigned char bytes[3] = {0, 2, 0xff};
  std::memcpy(arrays->switches, bytes, 3);
  msgs::FixedArrays record;
  msgs::FixedArraysTypeSupport.FromCStruct(record, arrays);
  EXPECT_EQ(record.switches, (std::array<bool, 3>{false, true, true}));
  msgs::FixedArraysTypeSupport.AsCStruct(arrays, record);
  unsigned char written[3];
  std::memcpy(written, arrays->switches, 3);
  EXPECT_EQ(written[1], 1);
  EXPECT_EQ(written[2], 1);
}

}  // namespace
