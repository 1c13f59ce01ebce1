/* C records of the ROS 2 runtime: texts and sequences (data, size, capacity).
 *
 * A zero-filled record is a valid empty value: a text with null data and size
 * 0 reads as "", a sequence with null data and size 0 is empty. Every buffer is
 * allocated with the C allocator (malloc/calloc) and released with free(). */
#ifndef KESTRUN_ROS_ROSIDL_RUNTIME_C_H_
#define KESTRUN_ROS_ROSIDL_RUNTIME_C_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct rosidl_runtime_c__String {
  char* data;      /* size bytes followed by a zero byte, or null */
  size_t size;     /* bytes of the text */
  size_t capacity; /* bytes allocated */
} rosidl_runtime_c__String;

/* Sets an empty text with a one-byte buffer holding the zero byte. */
bool rosidl_runtime_c__String__init(rosidl_runtime_c__String* str);
/* Releases the buffer; the text becomes zero-filled. */
void rosidl_runtime_c__String__fini(rosidl_runtime_c__String* str);
/* Replaces the content by n bytes at value (zero bytes included). */
bool rosidl_runtime_c__String__assignn(rosidl_runtime_c__String* str, const char* value, size_t n);
bool rosidl_runtime_c__String__assign(rosidl_runtime_c__String* str, const char* value);

typedef struct rosidl_runtime_c__String__Sequence {
  rosidl_runtime_c__String* data;
  size_t size;
  size_t capacity;
} rosidl_runtime_c__String__Sequence;

/* size elements, each an initialised empty text; size 0 gives null data.
 * fini releases every element's buffer and the block; null data is never
 * walked, whatever the size says. */
bool rosidl_runtime_c__String__Sequence__init(rosidl_runtime_c__String__Sequence* seq, size_t size);
void rosidl_runtime_c__String__Sequence__fini(rosidl_runtime_c__String__Sequence* seq);

#define KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE(NAME, TYPE)                                              \
  typedef struct rosidl_runtime_c__##NAME##__Sequence {                                            \
    TYPE* data;                                                                                    \
    size_t size;                                                                                   \
    size_t capacity;                                                                               \
  } rosidl_runtime_c__##NAME##__Sequence;                                                          \
  bool rosidl_runtime_c__##NAME##__Sequence__init(rosidl_runtime_c__##NAME##__Sequence* seq,       \
                                                  size_t size);                                    \
  void rosidl_runtime_c__##NAME##__Sequence__fini(rosidl_runtime_c__##NAME##__Sequence* seq);

KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE(float, float)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE(double, double)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE(boolean, bool)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE(octet, uint8_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE(char, signed char)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE(uint8, uint8_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE(int8, int8_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE(uint16, uint16_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE(int16, int16_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE(uint32, uint32_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE(int32, int32_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE(uint64, uint64_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE(int64, int64_t)

/* A sequence of any element type; every __Sequence record has this layout. */
typedef struct rosidl_runtime_c__Sequence {
  void* data;
  size_t size;
  size_t capacity;
} rosidl_runtime_c__Sequence;

#ifdef __cplusplus
}
#endif

#endif /* KESTRUN_ROS_ROSIDL_RUNTIME_C_H_ */
