/*
 * Checks the encoder byte for byte against hand-written samples and decodes the same samples back.
 * Framed<T> puts a one-byte member before and after the member under test, FramedType<T> builds
 * its member table, and ExpectWire encodes, compares and decodes in one step. Record owns each
 * record made for a test so it is always released. The cases cover scalar alignment, texts, fixed
 * arrays, sequences, nested and empty records, service headers, both byte orders, a full round
 * trip, and malformed samples that must fail with InvalidArgument.
 */
#include "ros/cdr/cdr.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "ros/rosidl/runtime_c.h"
#include "ros/testing/test_types.h"

namespace kestrun::ros::cdr {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

using Bytes = std::vector<uint8_t>;

// Prepends the little-endian encapsulation header 00 01 00 00, so the offsets in the tests are
// body offsets as the Reader counts them; the body must already include the trailing padding the
// Writer adds.
Bytes Sample(std::initializer_list<uint8_t> body) {
  Bytes out(body.size() + 4);
  out[1] = 0x01;
  std::copy(body.begin(), body.end(), out.begin() + 4);
  return out;
}

// A record with a one-byte member before and after the member under test, so
// every case shows the alignment in front of the value and after it.
template <typename T>
struct Framed {
  uint8_t lead;
  T value;
  uint8_t tail;
};

// Member table for Framed<T>: offsets come from offsetof and the size from sizeof(Framed<T>), so
// the table matches the layout the encoder reads; `of` is the member table of a nested record.
template <typename T>
struct FramedType {
  ros_MessageMember members[3];
  ros_MessageMembers type;

  // array_size is the length of a fixed array or the bound of a sequence; for sequences and texts
  // a 0 means unbounded.
  FramedType(uint8_t type_id, uint8_t kind, size_t array_size = 0, size_t string_bound = 0,
             const ros_MessageMembers* of = nullptr)
      : members{{"lead", ros_TYPE_UINT8, ros_ARRAY_NONE, 0, 0, offsetof(Framed<T>, lead), nullptr, nullptr},
                {"value", type_id, kind, array_size, string_bound, offsetof(Framed<T>, value), of, nullptr},
                {"tail", ros_TYPE_UINT8, ros_ARRAY_NONE, 0, 0, offsetof(Framed<T>, tail), nullptr, nullptr}},
        type{"kestrun_test", "msg", "Framed", 3, sizeof(Framed<T>), members} {}
};

// Owns a C record made by ros_message_create.
class Record {
 public:
  explicit Record(const ros_MessageMembers& type) : type_(type), p_(ros_message_create(&type)) {}
  ~Record() { ros_message_destroy(&type_, p_); }
  // Copying is deleted because two copies would destroy the same record twice.
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  template <typename T>
  T* as() { return static_cast<T*>(p_); }
  void* get() { return p_; }

 private:
  // Held by reference, so the type must outlive the Record.
  const ros_MessageMembers& type_;
  void* p_;
};

template <typename T>
Bytes Encode(const FramedType<T>& t, Framed<T>& rec) {
  // Fixed lead and tail values let a decoded record show that the bytes around the value were read
  // at the right offsets.
  rec.lead = 0x07;
  rec.tail = 0x09;
  auto bytes = Serialize(t.type, &rec);
  EXPECT_TRUE(bytes.ok()) << bytes.status();
  // A failed encoding yields an empty vector, so the comparison that follows also fails.
  return bytes.ok() ? *bytes : Bytes{};
}

// Encodes `value` framed, compares with `want`, decodes `want` back into a
// fresh record and returns that record's value through `check`.
template <typename T, typename Check>
void ExpectWire(const FramedType<T>& t, const T& value, const Bytes& want, Check check) {
  // Value-initialized, so any member the caller does not set is zero.
  Framed<T> rec{};
  rec.value = value;
  EXPECT_THAT(Encode(t, rec), ElementsAreArray(want));
  Record back(t.type);
  // Decodes the expected bytes, not the encoder's output, so decoding is checked on its own.
  ASSERT_TRUE(Deserialize(t.type, want, back.get()).ok());
  EXPECT_EQ(back.as<Framed<T>>()->lead, 0x07);
  EXPECT_EQ(back.as<Framed<T>>()->tail, 0x09);
  check(back.as<Framed<T>>()->value);
}

// Each scalar follows lead at body offset 1, so its alignment shows as padding; e.g. int32 -3 gets
// 3 zero bytes up to offset 4, then fd ff ff ff, the tail at 8, and the body is padded to 12.
TEST(CdrPrimitives, EncodeAndDecodeWithAlignment) {
  // One-byte values need no padding: lead, value and tail take 3 bytes, and one zero pads the
  // sample to 8.
  ExpectWire(FramedType<bool>(ros_TYPE_BOOL, ros_ARRAY_NONE), true, Sample({0x07, 0x01, 0x09, 0x00}),
             [](bool v) { EXPECT_TRUE(v); });
  ExpectWire(FramedType<uint8_t>(ros_TYPE_BYTE, ros_ARRAY_NONE), uint8_t{0xab}, Sample({0x07, 0xab, 0x09, 0x00}),
             [](uint8_t v) { EXPECT_EQ(v, 0xab); });
  ExpectWire(FramedType<signed char>(ros_TYPE_CHAR, ros_ARRAY_NONE), static_cast<signed char>('A'),
             Sample({0x07, 0x41, 0x09, 0x00}), [](signed char v) { EXPECT_EQ(v, 'A'); });
  ExpectWire(FramedType<int8_t>(ros_TYPE_INT8, ros_ARRAY_NONE), int8_t{-2}, Sample({0x07, 0xfe, 0x09, 0x00}),
             [](int8_t v) { EXPECT_EQ(v, -2); });
  ExpectWire(FramedType<uint8_t>(ros_TYPE_UINT8, ros_ARRAY_NONE), uint8_t{200}, Sample({0x07, 0xc8, 0x09, 0x00}),
             [](uint8_t v) { EXPECT_EQ(v, 200); });
  // Two-byte values align to 2: one pad byte, the value at 2 and 3, the tail at 4, then three
  // zeros bring the sample to 12.
  ExpectWire(FramedType<int16_t>(ros_TYPE_INT16, ros_ARRAY_NONE), int16_t{-2},
             Sample({0x07, 0x00, 0xfe, 0xff, 0x09, 0x00, 0x00, 0x00}), [](int16_t v) { EXPECT_EQ(v, -2); });
  ExpectWire(FramedType<uint16_t>(ros_TYPE_UINT16, ros_ARRAY_NONE), uint16_t{0x1234},
             Sample({0x07, 0x00, 0x34, 0x12, 0x09, 0x00, 0x00, 0x00}), [](uint16_t v) { EXPECT_EQ(v, 0x1234); });
  ExpectWire(FramedType<int32_t>(ros_TYPE_INT32, ros_ARRAY_NONE), int32_t{-3},
             Sample({0x07, 0, 0, 0, 0xfd, 0xff, 0xff, 0xff, 0x09, 0, 0, 0}), [](int32_t v) { EXPECT_EQ(v, -3); });
  ExpectWire(FramedType<uint32_t>(ros_TYPE_UINT32, ros_ARRAY_NONE), uint32_t{0x01020304},
             Sample({0x07, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x09, 0, 0, 0}),
             [](uint32_t v) { EXPECT_EQ(v, 0x01020304u); });
  // 1.0f has the bit pattern 0x3f800000, written little endian.
  ExpectWire(FramedType<float>(ros_TYPE_FLOAT32, ros_ARRAY_NONE), 1.0f,
             Sample({0x07, 0, 0, 0, 0x00, 0x00, 0x80, 0x3f, 0x09, 0, 0, 0}), [](float v) { EXPECT_EQ(v, 1.0f); });
  ExpectWire(FramedType<int64_t>(ros_TYPE_INT64, ros_ARRAY_NONE), int64_t{-1},
             Sample({0x07, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x09, 0, 0, 0}),
             [](int64_t v) { EXPECT_EQ(v, -1); });
  ExpectWire(FramedType<uint64_t>(ros_TYPE_UINT64, ros_ARRAY_NONE), uint64_t{0x0102030405060708},
             Sample({0x07, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x09, 0, 0, 0}),
             [](uint64_t v) { EXPECT_EQ(v, 0x0102030405060708u); });
  // 8-byte values pad up to offset 8 and put the tail at 16; -2.0 has the bit pattern
  // 0xc000000000000000, so only its top byte is nonzero.
  ExpectWire(FramedType<double>(ros_TYPE_FLOAT64, ros_ARRAY_NONE), -2.0,
             Sample({0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xc0, 0x09, 0, 0, 0}),
             [](double v) { EXPECT_EQ(v, -2.0); });
}

// A uint8_t field under a boolean member lets the test put a byte other than 0 or 1 there; the
// encoder writes 1, and the decoder stores 1 for the wire byte 5.
TEST(CdrPrimitives, BooleanByteOtherThanOneIsTrue) {
  FramedType<uint8_t> t(ros_TYPE_BOOL, ros_ARRAY_NONE);
  Framed<uint8_t> rec{};
  rec.value = 2;  // a C boolean byte that is neither 0 nor 1
  EXPECT_THAT(Encode(t, rec), ElementsAreArray(Sample({0x07, 0x01, 0x09, 0x00})));

  Record back(t.type);
  ASSERT_TRUE(Deserialize(t.type, Sample({0x07, 0x05, 0x09, 0x00}), back.get()).ok());
  EXPECT_EQ(back.as<Framed<uint8_t>>()->value, 1);
}

// Builds a runtime text from n bytes, which may include zero bytes; the caller must fini it.
rosidl_runtime_c__String Text(const char* s, size_t n) {
  rosidl_runtime_c__String out{};
  rosidl_runtime_c__String__assignn(&out, s, n);
  return out;
}

// The wire length counts the NUL: "" has length 1 and "hi" 3, while "a\0b" has length 4, keeps its
// inner zero, and pushes the tail to offset 12, so that sample grows to 20 bytes.
TEST(CdrStrings, LengthIncludesNulAndZeroBytesInsideSurvive) {
  FramedType<rosidl_runtime_c__String> t(ros_TYPE_STRING, ros_ARRAY_NONE);
  struct Case {
    std::string text;
    Bytes want;
  };
  const Case cases[] = {
      {"", Sample({0x07, 0, 0, 0, 0x01, 0, 0, 0, 0x00, 0x09, 0, 0})},
      {"hi", Sample({0x07, 0, 0, 0, 0x03, 0, 0, 0, 'h', 'i', 0x00, 0x09})},
      {std::string("a\0b", 3), Sample({0x07, 0, 0, 0, 0x04, 0, 0, 0, 'a', 0x00, 'b', 0x00, 0x09, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Framed<rosidl_runtime_c__String> rec{};
    rec.value = Text(c.text.data(), c.text.size());
    EXPECT_THAT(Encode(t, rec), ElementsAreArray(c.want));
    // Releases the source text before the next case reuses rec.
    rosidl_runtime_c__String__fini(&rec.value);

    Record back(t.type);
    ASSERT_TRUE(Deserialize(t.type, c.want, back.get()).ok());
    const auto& s = back.as<Framed<rosidl_runtime_c__String>>()->value;
    EXPECT_EQ(std::string(s.data, s.size), c.text);
    // The decoded text must also end in a NUL just past its size.
    EXPECT_EQ(s.data[s.size], '\0');
  }
}

// A length word of 0 has no NUL to check and decodes as an empty text; the tail right after it at
// offset 8 still decodes.
TEST(CdrStrings, LengthZeroReadsAsEmpty) {
  FramedType<rosidl_runtime_c__String> t(ros_TYPE_STRING, ros_ARRAY_NONE);
  Record back(t.type);
  ASSERT_TRUE(Deserialize(t.type, Sample({0x07, 0, 0, 0, 0, 0, 0, 0, 0x09}), back.get()).ok());
  const auto* rec = back.as<Framed<rosidl_runtime_c__String>>();
  EXPECT_EQ(rec->value.size, 0u);
  EXPECT_EQ(rec->tail, 0x09);
}

// With bound 2, "ab" encodes and "abc" is refused; on decode the length 4 covers "abc" plus its
// NUL and is refused once the NUL check has passed.
TEST(CdrStrings, BoundIsEnforcedBothWays) {
  FramedType<rosidl_runtime_c__String> t(ros_TYPE_STRING, ros_ARRAY_NONE, 0, /*string_bound=*/2);
  Framed<rosidl_runtime_c__String> rec{};
  rec.value = Text("ab", 2);
  EXPECT_TRUE(Serialize(t.type, &rec).ok());
  rosidl_runtime_c__String__assign(&rec.value, "abc");
  auto too_long = Serialize(t.type, &rec);
  EXPECT_FALSE(too_long.ok());
  EXPECT_THAT(std::string(too_long.status().message()), HasSubstr("bound"));
  rosidl_runtime_c__String__fini(&rec.value);

  Record back(t.type);
  auto st = Deserialize(t.type, Sample({0x07, 0, 0, 0, 0x04, 0, 0, 0, 'a', 'b', 'c', 0x00, 0x09}), back.get());
  EXPECT_FALSE(st.ok());
}

// Three int16 follow lead after one pad byte and no count, ending at offset 8, where the tail
// goes.
TEST(CdrArrays, FixedArraysHaveNoCount) {
  FramedType<int16_t[3]> t(ros_TYPE_INT16, ros_ARRAY_FIXED, 3);
  Framed<int16_t[3]> rec{};
  rec.value[0] = 1;
  rec.value[1] = 2;
  rec.value[2] = -1;
  const Bytes want = Sample({0x07, 0x00, 0x01, 0x00, 0x02, 0x00, 0xff, 0xff, 0x09, 0, 0, 0});
  EXPECT_THAT(Encode(t, rec), ElementsAreArray(want));
  Record back(t.type);
  ASSERT_TRUE(Deserialize(t.type, want, back.get()).ok());
  EXPECT_EQ(back.as<Framed<int16_t[3]>>()->value[2], -1);
}

// An empty sequence writes only its count 0 at offset 4; with two doubles the count 2 ends at
// offset 8, so the elements need no padding and the tail lands at 24.
TEST(CdrArrays, SequencesCarryACount) {
  FramedType<rosidl_runtime_c__double__Sequence> t(ros_TYPE_FLOAT64, ros_ARRAY_SEQUENCE);
  Framed<rosidl_runtime_c__double__Sequence> rec{};
  EXPECT_THAT(Encode(t, rec), ElementsAreArray(Sample({0x07, 0, 0, 0, 0, 0, 0, 0, 0x09, 0, 0, 0})));

  rosidl_runtime_c__double__Sequence__init(&rec.value, 2);
  rec.value.data[0] = 1.5;
  rec.value.data[1] = -2.0;
  const Bytes want = Sample({0x07, 0, 0, 0, 0x02, 0, 0, 0,                 //
                             0, 0, 0, 0, 0, 0, 0xf8, 0x3f,                 //
                             0, 0, 0, 0, 0, 0, 0x00, 0xc0, 0x09, 0, 0, 0});
  EXPECT_THAT(Encode(t, rec), ElementsAreArray(want));
  rosidl_runtime_c__double__Sequence__fini(&rec.value);

  Record back(t.type);
  ASSERT_TRUE(Deserialize(t.type, want, back.get()).ok());
  const auto& seq = back.as<Framed<rosidl_runtime_c__double__Sequence>>()->value;
  ASSERT_EQ(seq.size, 2u);
  // The decoder allocates exactly count elements, so capacity equals size.
  EXPECT_EQ(seq.capacity, 2u);
  EXPECT_EQ(seq.data[0], 1.5);
  EXPECT_EQ(seq.data[1], -2.0);
}

// A sequence of 8-byte numbers whose count ends at body offset 4: its first
// element is aligned to 8 only when there is one.
struct SeqThenByte {
  rosidl_runtime_c__int64__Sequence values;
  uint8_t tail;
};
// Member table written by hand: an unbounded int64 sequence, then a uint8 tail.
const ros_MessageMember kSeqThenByteMembers[] = {
    {"values", ros_TYPE_INT64, ros_ARRAY_SEQUENCE, 0, 0, offsetof(SeqThenByte, values), nullptr, nullptr},
    {"tail", ros_TYPE_UINT8, ros_ARRAY_NONE, 0, 0, offsetof(SeqThenByte, tail), nullptr, nullptr},
};
const ros_MessageMembers kSeqThenByte = {"kestrun_test", "msg", "SeqThenByte", 2, sizeof(SeqThenByte),
                                         kSeqThenByteMembers};

// With no elements the tail follows the count directly at offset 4; with one element, 4 pad bytes
// put the int64 at offset 8 and the tail at 16.
TEST(CdrArrays, EmptySequenceIsNotAligned) {
  SeqThenByte rec{};
  rec.tail = 0x09;
  auto empty = Serialize(kSeqThenByte, &rec);
  ASSERT_TRUE(empty.ok());
  EXPECT_THAT(*empty, ElementsAreArray(Sample({0, 0, 0, 0, 0x09, 0, 0, 0})));

  rosidl_runtime_c__int64__Sequence__init(&rec.values, 1);
  rec.values.data[0] = 5;
  auto one = Serialize(kSeqThenByte, &rec);
  rosidl_runtime_c__int64__Sequence__fini(&rec.values);
  ASSERT_TRUE(one.ok());
  EXPECT_THAT(*one, ElementsAreArray(Sample({1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0x09, 0, 0, 0})));
}

// The nested record starts right after lead at offset 1 with no padding of its own; its float64
// then pads to 8, the name "n" has length 2, and the uint16 sequence count pads to 24, leaving its
// element at 28 and the tail at 30.
TEST(CdrMessages, NestedRecordsAreInlinedWithoutOwnAlignment) {
  // Nested: int8 a, float64 d, string name, uint16[] values.
  FramedType<kestrun_test__msg__Nested> t(ros_TYPE_MESSAGE, ros_ARRAY_NONE, 0, 0, &kestrun_test__msg__Nested__members);
  Record rec(t.type);
  auto* f = rec.as<Framed<kestrun_test__msg__Nested>>();
  f->lead = 0x07;
  f->tail = 0x09;
  f->value.a = 3;
  f->value.d = 1.0;
  rosidl_runtime_c__String__assign(&f->value.name, "n");
  rosidl_runtime_c__uint16__Sequence__init(&f->value.values, 1);
  f->value.values.data[0] = 0x0102;
  const Bytes want = Sample({0x07, 0x03, 0, 0, 0, 0, 0, 0,                   // lead, a, pad to 8
                             0, 0, 0, 0, 0, 0, 0xf0, 0x3f,                   // d
                             0x02, 0, 0, 0, 'n', 0x00, 0, 0,                 // name, pad to 4
                             0x01, 0, 0, 0, 0x02, 0x01, 0x09, 0x00});        // values, tail
  auto bytes = Serialize(t.type, rec.get());
  ASSERT_TRUE(bytes.ok());
  EXPECT_THAT(*bytes, ElementsAreArray(want));
}

TEST(CdrMessages, EmptyMessageIsOneByte) {
  // Both types encode to a single zero byte, padded to an 8-byte sample; decoding accepts one body
  // byte and refuses an empty body.
  for (const ros_MessageMembers* empty : {&kestrun_test__msg__Empty__members, &kestrun_test__msg__Bare__members}) {
    SCOPED_TRACE(empty->message_name);
    Record rec(*empty);
    auto bytes = Serialize(*empty, rec.get());
    ASSERT_TRUE(bytes.ok());
    EXPECT_THAT(*bytes, ElementsAreArray(Sample({0x00, 0x00, 0x00, 0x00})));
    EXPECT_TRUE(Deserialize(*empty, Sample({0x00}), rec.get()).ok());
    EXPECT_FALSE(Deserialize(*empty, Sample({}), rec.get()).ok());
  }
}

// Body layout: guid at 0, seq at 8, "dirt" with length 5 at 16 ending at 24, three pad bytes
// aligning the params length to 28, and its lone NUL at 32, which makes 37 bytes padded to 40.
const Bytes kCloudInferRequest = {
    0x00, 0x01, 0x00, 0x00,                          // encapsulation
    0xd9, 0x3c, 0x7b, 0xe5, 0xa6, 0x78, 0x9c, 0x4b,  // guid
    0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // seq
    0x05, 0x00, 0x00, 0x00, 'd',  'i',  'r',  't',  0x00,  // task_type
    0x00, 0x00, 0x00,                                // alignment
    0x01, 0x00, 0x00, 0x00, 0x00,                    // params
    0x00, 0x00, 0x00,                                // padding of the sample
};

TEST(CdrService, CloudInferRequestMatchesKnownBytes) {
  Record rec(kestrun_test__srv__CloudInfer_Request__members);
  auto* req = rec.as<kestrun_test__srv__CloudInfer_Request>();
  rosidl_runtime_c__String__assign(&req->task_type, "dirt");
  rosidl_runtime_c__String__assign(&req->params, "");
  // These values match the guid and seq bytes of kCloudInferRequest read little endian.
  RequestHeader header{0x4b9c78a6e57b3cd9u, 5};
  auto bytes = Serialize(kestrun_test__srv__CloudInfer_Request__members, header, req);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(bytes->size(), 40u);
  EXPECT_THAT(*bytes, ElementsAreArray(kCloudInferRequest));

  Record back(kestrun_test__srv__CloudInfer_Request__members);
  RequestHeader got;
  ASSERT_TRUE(Deserialize(kestrun_test__srv__CloudInfer_Request__members, kCloudInferRequest, &got, back.get()).ok());
  EXPECT_EQ(got.guid, 0x4b9c78a6e57b3cd9u);
  EXPECT_EQ(got.seq, 5);
  const auto* r = back.as<kestrun_test__srv__CloudInfer_Request>();
  EXPECT_EQ(std::string(r->task_type.data, r->task_type.size), "dirt");
  EXPECT_EQ(r->params.size, 0u);

  // ReadRequestHeader gets the same header without decoding the fields.
  auto header_only = ReadRequestHeader(kCloudInferRequest);
  ASSERT_TRUE(header_only.ok());
  EXPECT_EQ(header_only->guid, 0x4b9c78a6e57b3cd9u);
  EXPECT_EQ(header_only->seq, 5);
}

TEST(CdrByteOrder, BigEndianSamplesAreRead) {
  // The CloudInfer request above, big endian: header byte 1 is 0.
  const Bytes sample = {
      0x00, 0x00, 0x00, 0x00,                          //
      0x4b, 0x9c, 0x78, 0xa6, 0xe5, 0x7b, 0x3c, 0xd9,  // guid
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05,  // seq
      0x00, 0x00, 0x00, 0x05, 'd',  'i',  'r',  't',  0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x03, 'a',  'b',  0x00,
  };
  // Unlike the little-endian sample this one ends right after the NUL of params with no trailing
  // padding, and the decoder accepts it.
  Record back(kestrun_test__srv__CloudInfer_Request__members);
  RequestHeader got;
  ASSERT_TRUE(Deserialize(kestrun_test__srv__CloudInfer_Request__members, sample, &got, back.get()).ok());
  EXPECT_EQ(got.guid, 0x4b9c78a6e57b3cd9u);
  EXPECT_EQ(got.seq, 5);
  const auto* r = back.as<kestrun_test__srv__CloudInfer_Request>();
  EXPECT_EQ(std::string(r->task_type.data, r->task_type.size), "dirt");
  EXPECT_EQ(std::string(r->params.data, r->params.size), "ab");
  auto header_only = ReadRequestHeader(sample);
  ASSERT_TRUE(header_only.ok());
  EXPECT_EQ(header_only->seq, 5);

  // A framed float64 in big endian: lead at 0, padding to 8, then c0 00 ... for -2.0, and the tail
  // at 16 with no padding after it.
  FramedType<double> t(ros_TYPE_FLOAT64, ros_ARRAY_NONE);
  Record d(t.type);
  ASSERT_TRUE(Deserialize(t.type, {0x00, 0x00, 0x00, 0x00, 0x07, 0, 0, 0, 0, 0, 0, 0, 0xc0, 0x00, 0, 0, 0, 0, 0, 0,
                                   0x09},
                          d.get())
                  .ok());
  EXPECT_EQ(d.as<Framed<double>>()->value, -2.0);
}

// Sets a value in every member kind, including elements past index 0 of fixed arrays and
// sequences, so a misplaced element shows up.
void FillAllKinds(kestrun_test__msg__AllKinds* m) {
  m->flag = true;
  m->byte_value = 0xfe;
  m->char_value = 'z';
  m->i8 = -8;
  m->u8 = 8;
  m->i16 = -16;
  m->u16 = 16;
  m->i32 = -32;
  m->u32 = 32;
  m->i64 = -64;
  m->u64 = 64;
  m->f32 = 0.5f;
  m->f64 = -0.25;
  rosidl_runtime_c__String__assign(&m->text, "text");
  rosidl_runtime_c__String__assign(&m->bounded_text, "12345");
  m->fixed_ints[0] = 1;
  m->fixed_ints[2] = 3;
  rosidl_runtime_c__String__assign(&m->fixed_texts[1], "second");
  m->fixed_nested[1].a = 11;
  rosidl_runtime_c__String__assign(&m->fixed_nested[1].name, "fixed");
  rosidl_runtime_c__int16__Sequence__init(&m->seq_i16, 3);
  m->seq_i16.data[2] = -7;
  rosidl_runtime_c__double__Sequence__init(&m->seq_f64, 1);
  m->seq_f64.data[0] = 3.25;
  rosidl_runtime_c__String__Sequence__init(&m->seq_texts, 2);
  rosidl_runtime_c__String__assign(&m->seq_texts.data[0], "x");
  // seq_nested is built with calloc and each element initialized with ros_message_init, because
  // decoding over this record releases the elements with ros_message_fini and the buffer with
  // std::free.
  m->seq_nested.data = static_cast<kestrun_test__msg__Nested*>(calloc(2, sizeof(kestrun_test__msg__Nested)));
  m->seq_nested.size = m->seq_nested.capacity = 2;
  for (size_t i = 0; i < 2; ++i) ros_message_init(&kestrun_test__msg__Nested__members, &m->seq_nested.data[i]);
  rosidl_runtime_c__uint16__Sequence__init(&m->seq_nested.data[1].values, 2);
  m->seq_nested.data[1].values.data[1] = 0xbeef;
  rosidl_runtime_c__boolean__Sequence__init(&m->seq_bools, 2);
  m->seq_bools.data[1] = true;
  rosidl_runtime_c__int32__Sequence__init(&m->bounded_ints, 3);
  m->bounded_ints.data[2] = 99;
  m->nested.d = 6.5;
}

// Encodes the filled record, decodes it into a second record, checks sample values, and requires
// that re-encoding gives the same bytes and that the sample length is a multiple of 4.
TEST(CdrRoundTrip, EveryKindSurvivesAndReencodesIdentically) {
  const ros_MessageMembers& type = kestrun_test__msg__AllKinds__members;
  Record src(type);
  FillAllKinds(src.as<kestrun_test__msg__AllKinds>());
  auto first = Serialize(type, src.get());
  ASSERT_TRUE(first.ok()) << first.status();

  // Decode into a record that already holds other texts and lists: they are
  // replaced, not appended to.
  Record back(type);
  // Filling back first and lengthening its text means decoding must replace the old texts and
  // lists, not append to them.
  FillAllKinds(back.as<kestrun_test__msg__AllKinds>());
  rosidl_runtime_c__String__assign(&back.as<kestrun_test__msg__AllKinds>()->text, "old text, longer");
  ASSERT_TRUE(Deserialize(type, *first, back.get()).ok());
  const auto* m = back.as<kestrun_test__msg__AllKinds>();
  EXPECT_TRUE(m->flag);
  EXPECT_EQ(m->byte_value, 0xfe);
  EXPECT_EQ(m->i64, -64);
  EXPECT_EQ(m->f32, 0.5f);
  EXPECT_EQ(std::string(m->text.data, m->text.size), "text");
  EXPECT_EQ(std::string(m->fixed_texts[1].data, m->fixed_texts[1].size), "second");
  EXPECT_EQ(m->fixed_nested[1].a, 11);
  ASSERT_EQ(m->seq_i16.size, 3u);
  EXPECT_EQ(m->seq_i16.data[2], -7);
  ASSERT_EQ(m->seq_nested.size, 2u);
  ASSERT_EQ(m->seq_nested.data[1].values.size, 2u);
  EXPECT_EQ(m->seq_nested.data[1].values.data[1], 0xbeef);
  EXPECT_EQ(m->nested.d, 6.5);

  auto second = Serialize(type, back.get());
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(first->size() % 4, 0u);
}

// A four-element bounded_ints is over its bound, so encoding fails and the error names the member.
TEST(CdrRoundTrip, BoundedListOverItsBoundIsRefused) {
  const ros_MessageMembers& type = kestrun_test__msg__AllKinds__members;
  Record src(type);
  rosidl_runtime_c__int32__Sequence__init(&src.as<kestrun_test__msg__AllKinds>()->bounded_ints, 4);
  auto bytes = Serialize(type, src.get());
  ASSERT_FALSE(bytes.ok());
  EXPECT_THAT(std::string(bytes.status().message()), HasSubstr("bounded_ints"));
}

// Each case must fail with InvalidArgument, the malformed prefix and a phrase from the failing
// check; Record's destructor then releases whatever was decoded before the failure.
TEST(CdrMalformed, BadSamplesAreErrorsAndTheRecordStaysReleasable) {
  FramedType<rosidl_runtime_c__String> str(ros_TYPE_STRING, ros_ARRAY_NONE);
  // The int32 sequence is bounded to 2, so a count of 3 fails the bound check.
  FramedType<rosidl_runtime_c__int32__Sequence> seq(ros_TYPE_INT32, ros_ARRAY_SEQUENCE, /*bound=*/2);
  FramedType<kestrun_test__msg__Nested__Sequence> nested(ros_TYPE_MESSAGE, ros_ARRAY_SEQUENCE, 0, 0,
                                                         &kestrun_test__msg__Nested__members);
  FramedType<rosidl_runtime_c__int32__Sequence> unbounded(ros_TYPE_INT32, ros_ARRAY_SEQUENCE);
  FramedType<int32_t> i32(ros_TYPE_INT32, ros_ARRAY_NONE);
  struct Case {
    const char* name;
    const ros_MessageMembers* type;
    Bytes sample;
    const char* error;
  };
  // Worked cases: "padding cut short" has 2 bytes after lead but needs 3 pad bytes; "string length
  // one too many" claims 3 bytes with 2 left; "huge sequence count" asks for 0xffffffff int32
  // elements with 1 byte left; "sequence count beyond sample" asks for 0x10000000 nested elements
  // with 3 bytes left.
  const Case cases[] = {
      {"empty input", &i32.type, {}, "encapsulation header"},
      {"three bytes", &i32.type, {0x00, 0x01, 0x00}, "encapsulation header"},
      {"XCDR2 encapsulation", &i32.type, {0x00, 0x07, 0x00, 0x00, 0x07, 0, 0, 0, 1, 0, 0, 0, 9}, "encapsulation"},
      {"parameter list", &i32.type, {0x00, 0x03, 0x00, 0x00, 0x07, 0, 0, 0, 1, 0, 0, 0, 9}, "encapsulation"},
      {"header only", &i32.type, Sample({}), "truncated"},
      {"padding cut short", &i32.type, Sample({0x07, 0, 0}), "truncated"},
      {"number cut short", &i32.type, Sample({0x07, 0, 0, 0, 1, 0}), "truncated"},
      {"string length beyond sample", &str.type, Sample({0x07, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 'a', 0}),
       "exceeds"},
      {"string length one too many", &str.type, Sample({0x07, 0, 0, 0, 0x03, 0, 0, 0, 'a', 0}), "exceeds"},
      {"string without NUL", &str.type, Sample({0x07, 0, 0, 0, 0x02, 0, 0, 0, 'a', 'b', 0x09}), "NUL"},
      {"huge sequence count", &unbounded.type, Sample({0x07, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x09}), "exceeds"},
      {"sequence over its bound", &seq.type, Sample({0x07, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 9}),
       "bound"},
      {"sequence count beyond sample", &nested.type, Sample({0x07, 0, 0, 0, 0x00, 0x00, 0x00, 0x10, 1, 2, 3}),
       "exceeds"},
      // The second element of a nested sequence is cut off after its text was
      // allocated: the record holds a partial list.
      {"nested element cut short", &nested.type,
       Sample({0x07, 0, 0, 0, 2, 0, 0, 0,                        // count 2
               1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // a, pad, d
               2, 0, 0, 0, 'x', 0, 0, 0, 0, 0, 0, 0,             // name, pad, values: 0
               2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,               // second a, pad, d
               3, 0, 0, 0, 'y', 'z', 0}),                        // name, then no values
       "truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record rec(*c.type);
    const absl::Status st = Deserialize(*c.type, c.sample, rec.get());
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.code(), absl::StatusCode::kInvalidArgument);
    EXPECT_THAT(std::string(st.message()), HasSubstr("malformed CDR sample"));
    EXPECT_THAT(std::string(st.message()), HasSubstr(c.error));
  }
}

// 19 bytes leave 15 body bytes: the guid reads, but the 8-byte seq finds only 7, so both calls
// fail.
TEST(CdrMalformed, ServiceHeaderMustBeComplete) {
  Record rec(kestrun_test__srv__CloudInfer_Request__members);
  RequestHeader header;
  Bytes cut(kCloudInferRequest.begin(), kCloudInferRequest.begin() + 19);
  EXPECT_FALSE(Deserialize(kestrun_test__srv__CloudInfer_Request__members, cut, &header, rec.get()).ok());
  EXPECT_FALSE(ReadRequestHeader(cut).ok());
}

}  // namespace
}  // namespace kestrun::ros::cdr
