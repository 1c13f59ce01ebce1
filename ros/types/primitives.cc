/*
 * Converts record fields to and from their C layout: texts to the C string struct, and vectors of
 * numbers, booleans and texts to C sequence structs. Every to-C function first releases what the C
 * side held, then fills it with a fresh exact-size block from AllocateBlock or malloc; a failed
 * allocation ends in OutOfMemory. Every from-C function overwrites the C++ value and reads null
 * data as empty. The macro stamps the eleven numeric pairs out of the two shared templates.
 */
#include "ros/types/primitives.h"

#include <cstdio>
#include <cstdlib>

namespace kestrun::primitives {
namespace {

// Releases what a number list holds; it becomes null, 0, 0.
template <typename CList>
void ReleaseNumbers(CList* c_list) {
  // Number elements own nothing, so freeing the block is enough; free on null data does nothing,
  // so an already empty list is fine.
  std::free(c_list->data);
  c_list->data = nullptr;
  c_list->size = 0;
  c_list->capacity = 0;
}

template <typename CList, typename T>
void NumbersToC(CList* c_list, const std::vector<T>& list) {
  // Releasing first means converting into the same C list twice does not leak the first block.
  ReleaseNumbers(c_list);
  if (list.empty()) return;
  // Numbers are trivially copyable, so one memcpy copies them all. For example, three int16_t
  // values give a 6-byte block with size 3 and capacity 3.
  auto* block = static_cast<decltype(c_list->data)>(AllocateBlock(list.size(), sizeof(T)));
  std::memcpy(block, list.data(), list.size() * sizeof(T));
  c_list->data = block;
  c_list->size = list.size();
  c_list->capacity = list.size();
}

template <typename CList, typename T>
void NumbersFromC(std::vector<T>& list, const CList* c_list) {
  // Checking data before size keeps a C list that claims elements but has null data from being
  // read.
  if (c_list->data == nullptr || c_list->size == 0) {
    list.clear();
    return;
  }
  list.assign(c_list->data, c_list->data + c_list->size);
}

}  // namespace

// Prints to stderr and aborts, so no caller ever sees a null block.
void OutOfMemory() {
  std::fputs("out of memory while converting a record to its C layout\n", stderr);
  std::abort();
}

// The block is zero-filled, so a block of C texts starts with every element at null data, size 0
// and capacity 0.
void* AllocateBlock(size_t n, size_t element_size) {
  void* block = std::calloc(n, element_size);
  if (block == nullptr) OutOfMemory();
  return block;
}

void StringAsCStruct(rosidl_runtime_c__String* c_text, const std::string& text) {
  // One extra byte is allocated for the trailing zero, so even "" gets a 1-byte buffer. For
  // example, "abc" gives 4 bytes, size 3 and capacity 4.
  char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
  if (buffer == nullptr) OutOfMemory();
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  // The old buffer is freed only after the new one is built. On a fresh element of a zero-filled
  // block the data is null and free does nothing.
  std::free(c_text->data);
  c_text->data = buffer;
  c_text->size = text.size();
  c_text->capacity = text.size() + 1;
}

void StringFromCStruct(std::string& text, const rosidl_runtime_c__String* c_text) {
  if (c_text->data == nullptr) {
    text.clear();
    return;
  }
  // Copying by size keeps embedded zero bytes instead of stopping at the first one.
  text.assign(c_text->data, c_text->size);
}

void Bool__Sequence_to_C(rosidl_runtime_c__boolean__Sequence* c_list, const std::vector<bool>& list) {
  ReleaseNumbers(c_list);
  if (list.empty()) return;
  // std::vector<bool> may pack its bits, so the values are copied one by one instead of with
  // memcpy.
  auto* block = static_cast<bool*>(AllocateBlock(list.size(), sizeof(bool)));
  for (size_t i = 0; i < list.size(); ++i) block[i] = list[i];
  c_list->data = block;
  c_list->size = list.size();
  c_list->capacity = list.size();
}

void Bool__Sequence_from_C(std::vector<bool>& list, const rosidl_runtime_c__boolean__Sequence* c_list) {
  list.clear();
  if (c_list->data == nullptr) return;
  list.resize(c_list->size);
  // Each byte goes through BoolFromCStruct, so a raw byte such as 2 reads as true.
  for (size_t i = 0; i < c_list->size; ++i) list[i] = BoolFromCStruct(&c_list->data[i]);
}

#define KESTRUN_NUMBER_SEQUENCE(KIND, CNAME, TYPE)                                                  \
  void KIND##__Sequence_to_C(rosidl_runtime_c__##CNAME##__Sequence* c_list,                         \
                             const std::vector<TYPE>& list) {                                       \
    NumbersToC(c_list, list);                                                                       \
  }                                                                                                 \
  void KIND##__Sequence_from_C(std::vector<TYPE>& list,                                             \
                               const rosidl_runtime_c__##CNAME##__Sequence* c_list) {               \
    NumbersFromC(list, c_list);                                                                     \
  }

KESTRUN_NUMBER_SEQUENCE(Byte, octet, uint8_t)
KESTRUN_NUMBER_SEQUENCE(Uint8, uint8, uint8_t)
KESTRUN_NUMBER_SEQUENCE(Int8, int8, int8_t)
KESTRUN_NUMBER_SEQUENCE(Uint16, uint16, uint16_t)
KESTRUN_NUMBER_SEQUENCE(Int16, int16, int16_t)
KESTRUN_NUMBER_SEQUENCE(Uint32, uint32, uint32_t)
KESTRUN_NUMBER_SEQUENCE(Int32, int32, int32_t)
KESTRUN_NUMBER_SEQUENCE(Uint64, uint64, uint64_t)
KESTRUN_NUMBER_SEQUENCE(Int64, int64, int64_t)
KESTRUN_NUMBER_SEQUENCE(Float32, float, float)
KESTRUN_NUMBER_SEQUENCE(Float64, double, double)

#undef KESTRUN_NUMBER_SEQUENCE

void String__Sequence_to_C(rosidl_runtime_c__String__Sequence* c_list, const std::vector<std::string>& list) {
  // Releases the old elements' texts as well as their block before the new block is allocated.
  rosidl_runtime_c__String__Sequence__fini(c_list);
  if (list.empty()) return;
  auto* block = static_cast<rosidl_runtime_c__String*>(AllocateBlock(list.size(), sizeof(rosidl_runtime_c__String)));
  // Each element starts zeroed from AllocateBlock, so StringAsCStruct frees nothing there.
  for (size_t i = 0; i < list.size(); ++i) StringAsCStruct(&block[i], list[i]);
  c_list->data = block;
  c_list->size = list.size();
  c_list->capacity = list.size();
}

void String__Sequence_from_C(std::vector<std::string>& list, const rosidl_runtime_c__String__Sequence* c_list) {
  list.clear();
  if (c_list->data == nullptr) return;
  list.resize(c_list->size);
  // An element with null data reads as an empty text, whatever its size says.
  for (size_t i = 0; i < c_list->size; ++i) StringFromCStruct(list[i], &c_list->data[i]);
}

}  // namespace kestrun::primitives
