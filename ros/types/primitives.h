// Converters between record fields and their C layout, shared by every
// generated binding.
//
// Texts: a C text always receives a new buffer of length + 1 bytes (the
// bytes, then one zero byte; size = length, capacity = length + 1), and the
// buffer it held before is released. Reading copies exactly `size` bytes,
// zero bytes included.
//
// Lists: a C list receives one block of exactly n elements (size = capacity =
// n), or null data with size and capacity 0 for an empty list; the block it
// held before (with the texts in it) is released first. Reading makes the list
// an exact copy of the C list: a C list of size 0 gives an empty list.
//
// Nothing here trusts a size without data: null data reads as empty, whatever
// the size says. A C boolean reads as true whenever its byte is not 0.
// Every buffer comes from the C allocator, so the interface package's destroy
// functions release it; a failed allocation ends the process.
#ifndef KESTRUN_ROS_TYPES_PRIMITIVES_H_
#define KESTRUN_ROS_TYPES_PRIMITIVES_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "robot_libs/check/check.h"
#include "ros/rosidl/runtime_c.h"
#include "ros/types/types.h"

namespace kestrun::primitives {

void StringAsCStruct(rosidl_runtime_c__String* c_text, const std::string& text);
void StringFromCStruct(std::string& text, const rosidl_runtime_c__String* c_text);

// A C boolean as a record boolean: any byte other than 0 is true.
inline bool BoolFromCStruct(const bool* c_value) {
  unsigned char byte;
  std::memcpy(&byte, c_value, 1);
  return byte != 0;
}

void Bool__Sequence_to_C(rosidl_runtime_c__boolean__Sequence* c_list, const std::vector<bool>& list);
void Bool__Sequence_from_C(std::vector<bool>& list, const rosidl_runtime_c__boolean__Sequence* c_list);
void Byte__Sequence_to_C(rosidl_runtime_c__octet__Sequence* c_list, const std::vector<uint8_t>& list);
void Byte__Sequence_from_C(std::vector<uint8_t>& list, const rosidl_runtime_c__octet__Sequence* c_list);
void Uint8__Sequence_to_C(rosidl_runtime_c__uint8__Sequence* c_list, const std::vector<uint8_t>& list);
void Uint8__Sequence_from_C(std::vector<uint8_t>& list, const rosidl_runtime_c__uint8__Sequence* c_list);
void Int8__Sequence_to_C(rosidl_runtime_c__int8__Sequence* c_list, const std::vector<int8_t>& list);
void Int8__Sequence_from_C(std::vector<int8_t>& list, const rosidl_runtime_c__int8__Sequence* c_list);
void Uint16__Sequence_to_C(rosidl_runtime_c__uint16__Sequence* c_list, const std::vector<uint16_t>& list);
void Uint16__Sequence_from_C(std::vector<uint16_t>& list, const rosidl_runtime_c__uint16__Sequence* c_list);
void Int16__Sequence_to_C(rosidl_runtime_c__int16__Sequence* c_list, const std::vector<int16_t>& list);
void Int16__Sequence_from_C(std::vector<int16_t>& list, const rosidl_runtime_c__int16__Sequence* c_list);
void Uint32__Sequence_to_C(rosidl_runtime_c__uint32__Sequence* c_list, const std::vector<uint32_t>& list);
void Uint32__Sequence_from_C(std::vector<uint32_t>& list, const rosidl_runtime_c__uint32__Sequence* c_list);
void Int32__Sequence_to_C(rosidl_runtime_c__int32__Sequence* c_list, const std::vector<int32_t>& list);
void Int32__Sequence_from_C(std::vector<int32_t>& list, const rosidl_runtime_c__int32__Sequence* c_list);
void Uint64__Sequence_to_C(rosidl_runtime_c__uint64__Sequence* c_list, const std::vector<uint64_t>& list);
void Uint64__Sequence_from_C(std::vector<uint64_t>& list, const rosidl_runtime_c__uint64__Sequence* c_list);
void Int64__Sequence_to_C(rosidl_runtime_c__int64__Sequence* c_list, const std::vector<int64_t>& list);
void Int64__Sequence_from_C(std::vector<int64_t>& list, const rosidl_runtime_c__int64__Sequence* c_list);
void Float32__Sequence_to_C(rosidl_runtime_c__float__Sequence* c_list, const std::vector<float>& list);
void Float32__Sequence_from_C(std::vector<float>& list, const rosidl_runtime_c__float__Sequence* c_list);
void Float64__Sequence_to_C(rosidl_runtime_c__double__Sequence* c_list, const std::vector<double>& list);
void Float64__Sequence_from_C(std::vector<double>& list, const rosidl_runtime_c__double__Sequence* c_list);
void String__Sequence_to_C(rosidl_runtime_c__String__Sequence* c_list, const std::vector<std::string>& list);
void String__Sequence_from_C(std::vector<std::string>& list, const rosidl_runtime_c__String__Sequence* c_list);

// Ends the process: a C allocation for a conversion failed.
[[noreturn]] void OutOfMemory();

// A zero-filled C block of n elements of `element_size` bytes (n > 0); a
// failed allocation ends the process.
void* AllocateBlock(size_t n, size_t element_size);

// `msg` as the record type T; a message of any other type is a programming
// error that stops the process.
template <typename T>
const T& MessageAs(const types::Message& msg) {
  const T* record = dynamic_cast<const T*>(&msg);
  KESTRUN_CHECK(record != nullptr, "message of another type handed to a type support");
  return *record;
}

template <typename T>
T& MessageAs(types::Message& msg) {
  T* record = dynamic_cast<T*>(&msg);
  KESTRUN_CHECK(record != nullptr, "message of another type handed to a type support");
  return *record;
}

}  // namespace kestrun::primitives

#endif  // KESTRUN_ROS_TYPES_PRIMITIVES_H_
