/*
 * Fills C records from their member tables, compares them member by member, checks the shape a
 * conversion leaves, and holds the bodies of the typed suite, which reach a type only through a
 * TypeUnderTest. FillRecord walks the members by offset and recurses into nested records and list
 * elements, carrying a depth that bounds how far kHigh nests. CompareRecord and CheckLayout walk
 * records the same way and build member paths such as a.b[2] for failure messages. The Check
 * bodies pass a record through the type support's New, FromCStruct and AsCStruct, then compare the
 * result with a second fill of the same kind; this works because a fill depends only on the table
 * and the Fill.
 */
#include "tests/ros_types_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "gtest/gtest.h"
#include "ros/cdr/cdr.h"
#include "ros/rosidl/runtime_c.h"
#include "ros/types/typemap.h"

namespace kestrun::ros_types_test {
namespace {

// Name of the only member of a record that has no fields. IsPlaceholder matches it only when it is
// the sole member, so a real member of that name beside others is still filled.
constexpr char kPlaceholder[] = "structure_needs_at_least_one_member";

bool IsPlaceholder(const ros_MessageMembers* members, const ros_MessageMember& m) {
  return members->member_count == 1 && std::strcmp(m.name, kPlaceholder) == 0;
}

// Bytes taken by one value of the member, used as the stride for fixed arrays and for list
// elements.
size_t ElementSize(const ros_MessageMember& m) { return ros_member_element_size(&m); }

// kLow gives lowest() and kHigh gives max(). kMixed cycles through a table by index, so
// neighbouring members and elements differ: an integer at index 7 takes values[2] = max() / 3, and
// a float at index 7 takes values[1], infinity.
template <typename T>
T Pick(Fill fill, size_t index) {
  using L = std::numeric_limits<T>;
  switch (fill) {
    case Fill::kLow:
      return L::lowest();
    case Fill::kHigh:
      return L::max();
    case Fill::kMixed:
      break;
  }
  // Floats mix negative zero, both infinities, the smallest denormal and the smallest normal.
  // CompareValue compares raw bytes, so -0.0 has to come back with its sign bit.
  if constexpr (std::is_floating_point_v<T>) {
    const T values[] = {T(-0.0), L::infinity(), -L::infinity(), L::denorm_min(), T(0.5), L::min()};
    return values[index % 6];
  } else {
    const T values[] = {T(1), L::max(), T(L::max() / 3), L::lowest(), T(0)};
    return values[index % 5];
  }
}

void FillNumber(uint8_t type_id, void* at, Fill fill, size_t index) {
  switch (type_id) {
    case ros_TYPE_BOOL: {
      // A bool is written as one raw byte, 0 or 1. Under kMixed it is set on even indices, so
      // index 4 gives true and index 5 gives false.
      const unsigned char byte = fill == Fill::kHigh || (fill == Fill::kMixed && index % 2 == 0);
      std::memcpy(at, &byte, 1);
      return;
    }
    case ros_TYPE_BYTE:
    case ros_TYPE_UINT8:
      *static_cast<uint8_t*>(at) = Pick<uint8_t>(fill, index);
      return;
    // A char is filled as signed char, so kLow writes -128 and kHigh writes 127.
    case ros_TYPE_CHAR:
      *static_cast<signed char*>(at) = Pick<signed char>(fill, index);
      return;
    case ros_TYPE_INT8:
      *static_cast<int8_t*>(at) = Pick<int8_t>(fill, index);
      return;
    case ros_TYPE_INT16:
      *static_cast<int16_t*>(at) = Pick<int16_t>(fill, index);
      return;
    case ros_TYPE_UINT16:
      *static_cast<uint16_t*>(at) = Pick<uint16_t>(fill, index);
      return;
    case ros_TYPE_INT32:
      *static_cast<int32_t*>(at) = Pick<int32_t>(fill, index);
      return;
    case ros_TYPE_UINT32:
      *static_cast<uint32_t*>(at) = Pick<uint32_t>(fill, index);
      return;
    case ros_TYPE_INT64:
      *static_cast<int64_t*>(at) = Pick<int64_t>(fill, index);
      return;
    case ros_TYPE_UINT64:
      *static_cast<uint64_t*>(at) = Pick<uint64_t>(fill, index);
      return;
    case ros_TYPE_FLOAT32:
      *static_cast<float*>(at) = Pick<float>(fill, index);
      return;
    case ros_TYPE_FLOAT64:
      *static_cast<double*>(at) = Pick<double>(fill, index);
      return;
  }
  // Only ids without a case get here. FillValue sends strings and records elsewhere, so an unknown
  // id fails the test and the bytes are left untouched.
  ADD_FAILURE() << "not a number kind: " << int(type_id);
}

// kLow gives empty text. kHigh gives 300 bytes stepping by 7 from the index, so zero bytes occur;
// index 0 starts 0, 7, 14. kMixed puts a zero byte inside, so index 3 gives the four bytes a,
// zero, b, 3.
std::string TextFor(const ros_MessageMember& m, Fill fill, size_t index) {
  std::string text;
  switch (fill) {
    case Fill::kLow:
      break;
    case Fill::kHigh:
      for (size_t i = 0; i < 300; ++i) text.push_back(static_cast<char>((i * 7 + index) % 256));
      break;
    case Fill::kMixed:
      text = std::string("a\0b", 3) + std::to_string(index);
      break;
  }
  // Bounded text is cut to its bound, so a bound of 10 keeps 10 of the 300 kHigh bytes. A bound of
  // zero means no bound.
  if (m.string_upper_bound > 0 && text.size() > m.string_upper_bound) text.resize(m.string_upper_bound);
  return text;
}

// Under kHigh, lists of records are 3 long in the top record, 2 long in records at depths 1 and 2,
// and empty from depth 3 on, so types that contain themselves stay finite. Lists of strings are 17
// long and lists of numbers 257.
size_t ListLength(const ros_MessageMember& m, Fill fill, int depth) {
  size_t n = 0;
  switch (fill) {
    case Fill::kLow:
      n = 0;
      break;
    case Fill::kMixed:
      n = 1;
      break;
    case Fill::kHigh:
      if (m.type_id == ros_TYPE_MESSAGE) {
        n = depth == 0 ? 3 : depth < 3 ? 2 : 0;
      } else if (m.type_id == ros_TYPE_STRING) {
        n = 17;
      } else {
        n = 257;
      }
      break;
  }
  // A nonzero array_size caps the list, so a bound of 2 turns the kHigh length of 257 into 2.
  if (m.array_size > 0) n = std::min(n, m.array_size);
  return n;
}

// Declared ahead because FillValue and FillRecord call each other for nested records.
void FillRecord(const ros_MessageMembers* members, void* record, Fill fill, int depth);

// Writes one value at `at`. Text goes through the runtime assign with an explicit length, so
// embedded zero bytes survive. A nested record is filled one level deeper. Anything else is a
// number.
void FillValue(const ros_MessageMember& m, void* at, Fill fill, size_t index, int depth) {
  if (m.type_id == ros_TYPE_STRING) {
    const std::string text = TextFor(m, fill, index);
    // A failed ASSERT here returns only from this helper, so the caller goes on filling the
    // remaining members.
    ASSERT_TRUE(rosidl_runtime_c__String__assignn(static_cast<rosidl_runtime_c__String*>(at), text.data(),
                                                  text.size()));
  } else if (m.type_id == ros_TYPE_MESSAGE) {
    FillRecord(m.members_of, at, fill, depth + 1);
  } else {
    FillNumber(m.type_id, at, fill, index);
  }
}

// Replaces the list with n new elements and then fills them. Lists of records and of strings are
// finalised and initialised again through their runtime calls; lists of numbers are freed and
// allocated again with calloc. A record filled twice therefore keeps none of its old elements.
void FillSequence(const ros_MessageMember& m, void* at, Fill fill, int depth) {
  const size_t n = ListLength(m, fill, depth);
  auto* seq = static_cast<rosidl_runtime_c__Sequence*>(at);
  if (m.type_id == ros_TYPE_MESSAGE) {
    ros_message_sequence_fini(m.members_of, seq);
    ASSERT_TRUE(ros_message_sequence_init(m.members_of, seq, n));
  } else if (m.type_id == ros_TYPE_STRING) {
    auto* strings = static_cast<rosidl_runtime_c__String__Sequence*>(at);
    rosidl_runtime_c__String__Sequence__fini(strings);
    ASSERT_TRUE(rosidl_runtime_c__String__Sequence__init(strings, n));
  } else {
    // The list is reset to empty first, so n = 0 leaves null data, size 0 and capacity 0, the
    // shape that ExpectConversionLayout requires.
    std::free(seq->data);
    *seq = rosidl_runtime_c__Sequence{};
    if (n > 0) {
      seq->data = std::calloc(n, ElementSize(m));
      ASSERT_NE(seq->data, nullptr);
      seq->size = n;
      seq->capacity = n;
    }
  }
  const size_t elem = ElementSize(m);
  // Element i is filled with index i, so kMixed numbers vary along the list.
  for (size_t i = 0; i < n; ++i) FillValue(m, static_cast<char*>(seq->data) + i * elem, fill, i, depth);
}

void FillRecord(const ros_MessageMembers* members, void* record, Fill fill, int depth) {
  for (uint32_t i = 0; i < members->member_count; ++i) {
    const ros_MessageMember& m = members->members[i];
    // The placeholder keeps the value create gave it; IsEmptyRecord uses the same test.
    if (IsPlaceholder(members, m)) continue;
    char* at = static_cast<char*>(record) + m.offset;
    if (m.array_kind == ros_ARRAY_NONE) {
      // The member's position is its index, so under kMixed the number members at positions 0 and
      // 1 receive different values.
      FillValue(m, at, fill, i, depth);
    } else if (m.array_kind == ros_ARRAY_FIXED) {
      // Element k of a fixed array uses index i + k, so under kMixed values shift along the array
      // as well as between members.
      for (size_t k = 0; k < m.array_size; ++k) FillValue(m, at + k * ElementSize(m), fill, i + k, depth);
    } else {
      FillSequence(m, at, fill, depth);
    }
  }
}

// Matches on the exact member name.
bool Skipped(const std::vector<std::string>& skip, const char* name) {
  return std::find(skip.begin(), skip.end(), name) != skip.end();
}

void CompareValue(const ros_MessageMember& m, const void* want, const void* got, const std::string& path);

// Reads the same offsets in want and got. `skip` applies only at this level, because nested
// records are compared with an empty skip list.
void CompareRecord(const ros_MessageMembers* members, const void* want, const void* got, const std::string& path,
                   const std::vector<std::string>& skip) {
  for (uint32_t i = 0; i < members->member_count; ++i) {
    const ros_MessageMember& m = members->members[i];
    if (Skipped(skip, m.name)) continue;
    const std::string at = path.empty() ? m.name : path + "." + m.name;
    const char* w = static_cast<const char*>(want) + m.offset;
    const char* g = static_cast<const char*>(got) + m.offset;
    const size_t elem = ElementSize(m);
    if (m.array_kind == ros_ARRAY_NONE) {
      CompareValue(m, w, g, at);
    } else if (m.array_kind == ros_ARRAY_FIXED) {
      for (size_t k = 0; k < m.array_size; ++k) {
        CompareValue(m, w + k * elem, g + k * elem, at + "[" + std::to_string(k) + "]");
      }
    } else {
      const auto* ws = reinterpret_cast<const rosidl_runtime_c__Sequence*>(w);
      const auto* gs = reinterpret_cast<const rosidl_runtime_c__Sequence*>(g);
      // A length mismatch is reported once and that list's elements are skipped, so nothing past
      // the shorter list is read.
      if (ws->size != gs->size) {
        ADD_FAILURE() << at << ": list of " << gs->size << " elements, want " << ws->size;
        continue;
      }
      for (size_t k = 0; k < ws->size; ++k) {
        CompareValue(m, static_cast<const char*>(ws->data) + k * elem, static_cast<const char*>(gs->data) + k * elem,
                     at + "[" + std::to_string(k) + "]");
      }
    }
  }
}

// Texts compare by data and size, with a null buffer counted as empty. Numbers and bools compare
// by raw bytes, which tells -0.0 from 0.0.
void CompareValue(const ros_MessageMember& m, const void* want, const void* got, const std::string& path) {
  if (m.type_id == ros_TYPE_STRING) {
    const auto* w = static_cast<const rosidl_runtime_c__String*>(want);
    const auto* g = static_cast<const rosidl_runtime_c__String*>(got);
    const std::string ws = w->data ? std::string(w->data, w->size) : "";
    const std::string gs = g->data ? std::string(g->data, g->size) : "";
    EXPECT_EQ(gs, ws) << path;
  } else if (m.type_id == ros_TYPE_MESSAGE) {
    CompareRecord(m.members_of, want, got, path, {});
  } else if (std::memcmp(want, got, ElementSize(m)) != 0) {
    ADD_FAILURE() << path << ": number differs";
  }
}

void CheckLayout(const ros_MessageMembers* members, const void* record, const std::string& path,
                 const std::vector<std::string>& skip);

// Every text must own a buffer of exactly size + 1 bytes ending in a zero byte, even when empty.
// Numbers are not checked; nested records are checked recursively.
void CheckValueLayout(const ros_MessageMember& m, const void* value, const std::string& path) {
  if (m.type_id == ros_TYPE_STRING) {
    const auto* s = static_cast<const rosidl_runtime_c__String*>(value);
    // The ASSERT ends this helper before a null buffer is indexed.
    ASSERT_NE(s->data, nullptr) << path;
    EXPECT_EQ(s->capacity, s->size + 1) << path;
    EXPECT_EQ(s->data[s->size], '\0') << path;
  } else if (m.type_id == ros_TYPE_MESSAGE) {
    CheckLayout(m.members_of, value, path, {});
  }
}

void CheckLayout(const ros_MessageMembers* members, const void* record, const std::string& path,
                 const std::vector<std::string>& skip) {
  for (uint32_t i = 0; i < members->member_count; ++i) {
    const ros_MessageMember& m = members->members[i];
    if (Skipped(skip, m.name)) continue;
    const std::string at = path.empty() ? m.name : path + "." + m.name;
    const char* v = static_cast<const char*>(record) + m.offset;
    const size_t elem = ElementSize(m);
    if (m.array_kind == ros_ARRAY_NONE) {
      CheckValueLayout(m, v, at);
    } else if (m.array_kind == ros_ARRAY_FIXED) {
      for (size_t k = 0; k < m.array_size; ++k) CheckValueLayout(m, v + k * elem, at + "[" + std::to_string(k) + "]");
    } else {
      const auto* s = reinterpret_cast<const rosidl_runtime_c__Sequence*>(v);
      // A list must hold exactly its size, and its data must be null exactly when it is empty. A
      // null list has no elements to visit.
      EXPECT_EQ(s->capacity, s->size) << at;
      EXPECT_EQ(s->data == nullptr, s->size == 0) << at;
      if (s->data == nullptr) continue;
      for (size_t k = 0; k < s->size; ++k) {
        CheckValueLayout(m, static_cast<const char*>(s->data) + k * elem, at + "[" + std::to_string(k) + "]");
      }
    }
  }
}

}  // namespace

// Starts at depth 0, so top-level lists get the widest kHigh lengths.
void FillCRecord(const ros_MessageMembers* members, void* record, Fill fill) { FillRecord(members, record, fill, 0); }

void ExpectSameContent(const ros_MessageMembers* members, const void* want, const void* got,
                       const std::vector<std::string>& skip) {
  CompareRecord(members, want, got, "", skip);
}

void ExpectConversionLayout(const ros_MessageMembers* members, const void* record,
                            const std::vector<std::string>& skip) {
  CheckLayout(members, record, "", skip);
}

// Searches only the top level and returns the first match.
const ros_MessageMember* FindMember(const ros_MessageMembers* members, const std::string& name) {
  for (uint32_t i = 0; i < members->member_count; ++i) {
    if (name == members->members[i].name) return &members->members[i];
  }
  return nullptr;
}

namespace {

// Order in which the loops try the fills; SCOPED_TRACE reports a fill by its position here.
constexpr Fill kFills[] = {Fill::kLow, Fill::kHigh, Fill::kMixed};

const ros_MessageMembers* MembersOf(const TypeUnderTest& t) { return t.ts->TypeSupport()->members; }

// True only for a record whose one member is the placeholder.
bool IsEmptyRecord(const TypeUnderTest& t) {
  const ros_MessageMembers* members = MembersOf(t);
  return members->member_count == 1 && IsPlaceholder(members, members->members[0]);
}

// A record of the type read from a C record filled with `fill`.
std::unique_ptr<types::Message> RecordOf(const TypeUnderTest& t, Fill fill) {
  // The record comes from make, not New, so FromCStruct alone must set every value.
  CRecord c(*t.ts);
  FillCRecord(MembersOf(t), c.get(), fill);
  std::unique_ptr<types::Message> record = t.make();
  t.ts->FromCStruct(*record, c.get());
  return record;
}

// Expects `record` to convert into what a C record filled with `fill` holds.
void ExpectConvertsTo(const TypeUnderTest& t, const types::Message& record, Fill fill) {
  // The expected C record is filled again rather than kept, which relies on FillCRecord giving the
  // same values each time for a given fill.
  CRecord want(*t.ts);
  FillCRecord(MembersOf(t), want.get(), fill);
  CRecord got(*t.ts);
  t.ts->AsCStruct(got.get(), record);
  ExpectSameContent(MembersOf(t), want.get(), got.get(), t.c_only);
}

// A message that no type support accepts.
struct ForeignMessage final : types::Message {
  // GetTypeSupport aborts, so the checks pass only if the conversions detect the wrong type
  // without using this message's type support.
  std::unique_ptr<types::Message> CloneMsg() const override { return std::make_unique<ForeignMessage>(); }
  const types::MessageTypeSupport& GetTypeSupport() const override { std::abort(); }
  void SetDefaults() override {}
};

}  // namespace

// For each fill: C record to record and back, compared with the input. The result is converted a
// second time into a target prefilled with other values, and must again equal the input.
void CheckRoundTrip(const TypeUnderTest& t) {
  const ros_MessageMembers* members = MembersOf(t);
  for (Fill fill : kFills) {
    SCOPED_TRACE(static_cast<int>(fill));
    CRecord in(*t.ts);
    FillCRecord(members, in.get(), fill);
    std::unique_ptr<types::Message> record = t.ts->New();
    ASSERT_TRUE(t.is_type(*record));
    t.ts->FromCStruct(*record, in.get());

    CRecord out(*t.ts);
    t.ts->AsCStruct(out.get(), *record);
    ExpectSameContent(members, in.get(), out.get(), t.c_only);
    ExpectConversionLayout(members, out.get(), t.c_only);

    // Members of the C record alone keep the value that create gave them.
    CRecord fresh(*t.ts);
    for (const std::string& name : t.c_only) {
      const ros_MessageMember* m = FindMember(members, name);
      ASSERT_NE(m, nullptr) << name;
      // A copy of the table that points at this one member, so ExpectSameContent compares it alone
      // with a freshly created record.
      ros_MessageMembers one = *members;
      one.member_count = 1;
      one.members = m;
      ExpectSameContent(&one, fresh.get(), out.get());
    }

    // Back into a record and out again, now into a C record already filled
    // with other values: everything is replaced.
    std::unique_ptr<types::Message> again = t.make();
    t.ts->FromCStruct(*again, out.get());
    CRecord filled(*t.ts);
    // The target is prefilled with another fill (kMixed when testing kHigh, otherwise kHigh), so
    // any member AsCStruct leaves unwritten shows up as a difference.
    FillCRecord(members, filled.get(), fill == Fill::kHigh ? Fill::kMixed : Fill::kHigh);
    t.ts->AsCStruct(filled.get(), *again);
    ExpectSameContent(members, in.get(), filled.get(), t.c_only);
    ExpectConversionLayout(members, filled.get(), t.c_only);
  }
}

// Covers four pairs: kHigh to kLow and to kMixed, and kMixed to kLow and to kHigh. The kLow
// targets check that texts and lists become empty.
void CheckFromCStructReplaces(const TypeUnderTest& t) {
  // Emptied lists and texts in the C record empty those of the record.
  for (Fill from : {Fill::kHigh, Fill::kMixed}) {
    for (Fill to : kFills) {
      if (from == to) continue;
      std::unique_ptr<types::Message> record = RecordOf(t, from);
      CRecord c(*t.ts);
      FillCRecord(MembersOf(t), c.get(), to);
      t.ts->FromCStruct(*record, c.get());
      ExpectConvertsTo(t, *record, to);
    }
  }
}

// Once the source is overwritten with kMixed, both clones must still convert to kHigh, so neither
// can share list or text storage with the source.
void CheckClone(const TypeUnderTest& t) {
  std::unique_ptr<types::Message> source = RecordOf(t, Fill::kHigh);
  std::unique_ptr<types::Message> copy = t.clone(*source);
  std::unique_ptr<types::Message> generic = source->CloneMsg();
  ASSERT_TRUE(t.is_type(*generic));

  CRecord other(*t.ts);
  FillCRecord(MembersOf(t), other.get(), Fill::kMixed);
  t.ts->FromCStruct(*source, other.get());

  ExpectConvertsTo(t, *copy, Fill::kHigh);
  ExpectConvertsTo(t, *generic, Fill::kHigh);
  ExpectConvertsTo(t, *source, Fill::kMixed);
}

// The reference is a C record just created, so New and SetDefaults after kHigh must both yield
// exactly what create gives, C-only members included.
void CheckDefaults(const TypeUnderTest& t) {
  const ros_MessageMembers* members = MembersOf(t);
  CRecord fresh(*t.ts);
  std::unique_ptr<types::Message> made = t.ts->New();
  CRecord from_new(*t.ts);
  t.ts->AsCStruct(from_new.get(), *made);
  ExpectSameContent(members, fresh.get(), from_new.get());

  std::unique_ptr<types::Message> record = RecordOf(t, Fill::kHigh);
  record->SetDefaults();
  CRecord from_defaults(*t.ts);
  t.ts->AsCStruct(from_defaults.get(), *record);
  ExpectSameContent(members, fresh.get(), from_defaults.get());
}

// The handle must carry this runtime's identifier, stay the same across calls, and be registered
// under both package/name and package/subfolder/name.
void CheckRegistration(const TypeUnderTest& t) {
  EnsureRosTypesRegistered();
  const rosidl_message_type_support_t* handle = t.ts->TypeSupport();
  ASSERT_NE(handle, nullptr);
  EXPECT_STREQ(handle->typesupport_identifier, ros_kTypesupportIdentifier);
  EXPECT_EQ(handle, t.ts->TypeSupport());
  const std::string package = handle->members->package_name;
  const std::string name = handle->members->message_name;
  EXPECT_EQ(typemap::FindMessage(package + "/" + name), t.ts);
  EXPECT_EQ(typemap::FindMessage(package + "/" + handle->members->subfolder + "/" + name), t.ts);
  EXPECT_EQ(&t.make()->GetTypeSupport(), t.ts);
}

void CheckOtherTypeAborts(const TypeUnderTest& t) {
  ForeignMessage foreign;
  CRecord c(*t.ts);
  // A record whose only member is the placeholder converts nothing, so both calls must accept a
  // message of any type.
  if (IsEmptyRecord(t)) {
    // A record without fields converts nothing and takes any message.
    t.ts->AsCStruct(c.get(), foreign);
    t.ts->FromCStruct(foreign, c.get());
    return;
  }
  // EXPECT_DEATH runs the call in a child process, and the child's output must contain the given
  // text.
  EXPECT_DEATH(t.ts->AsCStruct(c.get(), foreign), "message of another type");
  EXPECT_DEATH(t.ts->FromCStruct(foreign, c.get()), "message of another type");
}

// For each fill: record to C record, serialised to CDR, then deserialised into a C record
// prefilled with another fill, so every member must be replaced. The serialised size must be a
// multiple of 4.
void CheckCdrRoundTrip(const TypeUnderTest& t) {
  const ros_MessageMembers* members = MembersOf(t);
  for (Fill fill : kFills) {
    SCOPED_TRACE(static_cast<int>(fill));
    // A record, through its C layout onto the wire and back into a record.
    std::unique_ptr<types::Message> record = RecordOf(t, fill);
    CRecord out(*t.ts);
    t.ts->AsCStruct(out.get(), *record);
    absl::StatusOr<std::vector<uint8_t>> sample = kestrun::ros::cdr::Serialize(*members, out.get());
    ASSERT_TRUE(sample.ok()) << sample.status();
    EXPECT_EQ(sample->size() % 4, 0u);
    CRecord in(*t.ts);
    FillCRecord(members, in.get(), fill == Fill::kHigh ? Fill::kMixed : Fill::kHigh);
    ASSERT_TRUE(kestrun::ros::cdr::Deserialize(*members, *sample, in.get()).ok());
    // Members of the C record alone travel too.
    ExpectSameContent(members, out.get(), in.get());
    std::unique_ptr<types::Message> back = t.make();
    t.ts->FromCStruct(*back, in.get());
    ExpectConvertsTo(t, *back, fill);
  }
}

}  // namespace kestrun::ros_types_test
