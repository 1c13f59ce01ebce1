/*
 * Checks the conversion helpers: the exact buffer shape and trailing zero of C texts, replacement
 * of what a C text or list held before, reads bounded by size, and any non-zero byte reading as
 * true. A typed suite runs the same four list tests over all thirteen list kinds through the Kind
 * adaptor. Kind supplies each kind's sample values and its release routine, and the fixture frees
 * the C list after each test.
 */
#include "ros/types/primitives.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {
namespace primitives = ::kestrun::primitives;

using namespace std::string_literals;

// Finalizes the C text when the test scope ends, so every case releases its buffer.
struct CText {
  rosidl_runtime_c__String c{};
  ~CText() { rosidl_runtime_c__String__fini(&c); }
};

// Long enough to need a heap buffer, so the test covers more than short texts.
const std::string kLongText(4000, 'x');

TEST(StringAsCStruct, GivesExactBufferEndingInZero) {
  // The cases include embedded zeros and a text of only zeros, which a reader that stops at the
  // first zero would cut short.
  const std::string cases[] = {""s, "a"s, "dirty"s, "a\0b"s, "\0\0"s, kLongText};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.size());
    CText t;
    primitives::StringAsCStruct(&t.c, text);
    ASSERT_NE(t.c.data, nullptr);
    EXPECT_EQ(t.c.size, text.size());
    EXPECT_EQ(t.c.capacity, text.size() + 1);
    EXPECT_EQ(std::string(t.c.data, t.c.size), text);
    EXPECT_EQ(t.c.data[text.size()], '\0');
  }
}

TEST(StringAsCStruct, ReplacesWhatTheTextHeld) {
  CText t;
  // The text is first filled with a longer buffer, so the capacity of 4 below shows that a new
  // exact buffer replaced it rather than reusing the old one.
  ASSERT_TRUE(rosidl_runtime_c__String__assign(&t.c, "a much longer text than the next one"));
  primitives::StringAsCStruct(&t.c, "abc");
  EXPECT_EQ(t.c.size, 3u);
  EXPECT_EQ(t.c.capacity, 4u);
  EXPECT_STREQ(t.c.data, "abc");
  // The old buffer is gone; the leak checker of the sanitizer build sees it.
  primitives::StringAsCStruct(&t.c, "");
  EXPECT_EQ(t.c.size, 0u);
  EXPECT_EQ(t.c.capacity, 1u);
  EXPECT_EQ(t.c.data[0], '\0');
}

TEST(StringFromCStruct, CopiesExactlySizeBytes) {
  struct Case {
    const char* bytes;
    size_t size;
    size_t capacity;
    std::string want;
  };
  // The bytes after "tts" must never be read, because only size counts and capacity is ignored.
  char tts_with_tail[] = "ttsGARBAGE";
  char zeros[] = "a\0b\0c";
  const Case cases[] = {
      {tts_with_tail, 3, 11, "tts"},
      {tts_with_tail, 3, 3, "tts"},
      {tts_with_tail, 0, 11, ""},
      {zeros, 5, 6, "a\0b\0c"s},
      // A size without data is not trusted.
      {nullptr, 5, 0, ""},
      {nullptr, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    // The C struct's data field is not const; the call only reads through it.
    rosidl_runtime_c__String text{const_cast<char*>(c.bytes), c.size, c.capacity};
    // Any earlier content must be replaced, including when the result is empty.
    std::string out = "previous content";
    primitives::StringFromCStruct(out, &text);
    EXPECT_EQ(out, c.want);
  }
}

TEST(BoolFromCStruct, AnyNonZeroByteIsTrue) {
  // memcpy sets the bool's raw byte, so values such as 0x80 and 0xff reach the reader unchanged.
  for (unsigned char byte : {0, 1, 2, 0x80, 0xff}) {
    bool value;
    std::memcpy(&value, &byte, 1);
    EXPECT_EQ(primitives::BoolFromCStruct(&value), byte != 0) << int(byte);
  }
}

// One list kind: its C list, element type and converter pair.
template <typename CList, typename T, void (*ToC)(CList*, const std::vector<T>&),
          void (*FromC)(std::vector<T>&, const CList*)>
struct Kind {
  using CListType = CList;
  using Element = T;
  static void To(CList* c, const std::vector<T>& v) { ToC(c, v); }
  static void From(std::vector<T>& v, const CList* c) { FromC(v, c); }
  // Extremes of the element type, in a list of four.
  static std::vector<T> Values() {
    // For floating types min is the smallest positive normal, not the lowest value, so lowest,
    // max, 0 and min are four distinct values. For integer types min equals lowest.
    if constexpr (std::is_same_v<T, std::string>) {
      return {"", "a\0b"s, kLongText, "x"};
    } else if constexpr (std::is_same_v<T, bool>) {
      return {true, false, true, true};
    } else {
      return {std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max(), T(0),
              std::numeric_limits<T>::min()};
    }
  }
  // Text lists need fini to free each element's buffer; number lists free their block and are
  // reset to null, 0, 0.
  static void Release(CList* c) {
    if constexpr (std::is_same_v<T, std::string>) {
      rosidl_runtime_c__String__Sequence__fini(c);
    } else {
      std::free(c->data);
      *c = CList{};
    }
  }
};

template <typename K>
class ListConversion : public ::testing::Test {
 protected:
  using CList = typename K::CListType;
  using T = typename K::Element;
  // Releases whatever the last conversion left in the fixture's C list.
  ~ListConversion() override { K::Release(&c_); }
  CList c_{};
};

using Kinds = ::testing::Types<
    Kind<rosidl_runtime_c__boolean__Sequence, bool, primitives::Bool__Sequence_to_C, primitives::Bool__Sequence_from_C>,
    Kind<rosidl_runtime_c__octet__Sequence, uint8_t, primitives::Byte__Sequence_to_C, primitives::Byte__Sequence_from_C>,
    Kind<rosidl_runtime_c__uint8__Sequence, uint8_t, primitives::Uint8__Sequence_to_C, primitives::Uint8__Sequence_from_C>,
    Kind<rosidl_runtime_c__int8__Sequence, int8_t, primitives::Int8__Sequence_to_C, primitives::Int8__Sequence_from_C>,
    Kind<rosidl_runtime_c__uint16__Sequence, uint16_t, primitives::Uint16__Sequence_to_C, primitives::Uint16__Sequence_from_C>,
    Kind<rosidl_runtime_c__int16__Sequence, int16_t, primitives::Int16__Sequence_to_C, primitives::Int16__Sequence_from_C>,
    Kind<rosidl_runtime_c__uint32__Sequence, uint32_t, primitives::Uint32__Sequence_to_C, primitives::Uint32__Sequence_from_C>,
    Kind<rosidl_runtime_c__int32__Sequence, int32_t, primitives::Int32__Sequence_to_C, primitives::Int32__Sequence_from_C>,
    Kind<rosidl_runtime_c__uint64__Sequence, uint64_t, primitives::Uint64__Sequence_to_C, primitives::Uint64__Sequence_from_C>,
    Kind<rosidl_runtime_c__int64__Sequence, int64_t, primitives::Int64__Sequence_to_C, primitives::Int64__Sequence_from_C>,
    Kind<rosidl_runtime_c__float__Sequence, float, primitives::Float32__Sequence_to_C, primitives::Float32__Sequence_from_C>,
    Kind<rosidl_runtime_c__double__Sequence, double, primitives::Float64__Sequence_to_C, primitives::Float64__Sequence_from_C>,
    Kind<rosidl_runtime_c__String__Sequence, std::string, primitives::String__Sequence_to_C, primitives::String__Sequence_from_C>>;
TYPED_TEST_SUITE(ListConversion, Kinds);

TYPED_TEST(ListConversion, EmptyListGivesNullDataAndZeroCounts) {
  // An empty vector must leave null data, not an allocated zero-length block.
  TypeParam::To(&this->c_, {});
  EXPECT_EQ(this->c_.data, nullptr);
  EXPECT_EQ(this->c_.size, 0u);
  EXPECT_EQ(this->c_.capacity, 0u);
}

TYPED_TEST(ListConversion, RoundTripKeepsOrderAndExtremes) {
  const auto values = TypeParam::Values();
  TypeParam::To(&this->c_, values);
  ASSERT_NE(this->c_.data, nullptr);
  EXPECT_EQ(this->c_.size, values.size());
  EXPECT_EQ(this->c_.capacity, values.size());
  std::vector<typename TestFixture::T> back;
  TypeParam::From(back, &this->c_);
  EXPECT_EQ(back, values);
}

TYPED_TEST(ListConversion, FilledCListIsReplaced) {
  const auto values = TypeParam::Values();
  TypeParam::To(&this->c_, values);
  // A one-element list built from the maximum value checks that the old four-element block was
  // replaced.
  const std::vector<typename TestFixture::T> one(1, values[1]);
  TypeParam::To(&this->c_, one);
  EXPECT_EQ(this->c_.size, 1u);
  EXPECT_EQ(this->c_.capacity, 1u);
  std::vector<typename TestFixture::T> back;
  TypeParam::From(back, &this->c_);
  EXPECT_EQ(back, one);
  // Converting an empty list must release the block that is still held.
  TypeParam::To(&this->c_, {});
  EXPECT_EQ(this->c_.data, nullptr);
}

TYPED_TEST(ListConversion, EmptyOrDatalessCListGivesEmptyList) {
  std::vector<typename TestFixture::T> list = TypeParam::Values();
  // The fixture's value-initialized C list has null data and size 0.
  TypeParam::From(list, &this->c_);  // size 0
  EXPECT_TRUE(list.empty());

  list = TypeParam::Values();
  typename TestFixture::CList dataless{};
  // A nonzero size with null data must not be read.
  dataless.size = 7;
  dataless.capacity = 7;
  TypeParam::From(list, &dataless);
  EXPECT_TRUE(list.empty());
}

TEST(BoolSequenceFromC, NonZeroBytesReadTrue) {
  unsigned char bytes[] = {0, 1, 2, 0xff};
  // The raw bytes are handed over as C booleans, so the bytes 2 and 0xff are tested as well as 1.
  rosidl_runtime_c__boolean__Sequence c{reinterpret_cast<bool*>(bytes), 4, 4};
  std::vector<bool> out;
  primitives::Bool__Sequence_from_C(out, &c);
  EXPECT_EQ(out, (std::vector<bool>{false, true, true, true}));
}

TEST(StringSequenceFromC, DatalessElementReadsEmpty) {
  char ab[] = "ab";
  // The second element claims size 9 with null data and must read as "".
  rosidl_runtime_c__String elements[] = {{ab, 2, 3}, {nullptr, 9, 0}};
  rosidl_runtime_c__String__Sequence c{elements, 2, 2};
  std::vector<std::string> out;
  primitives::String__Sequence_from_C(out, &c);
  EXPECT_EQ(out, (std::vector<std::string>{"ab", ""}));
}

}  // namespace
