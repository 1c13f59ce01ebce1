/*
 * Implements the C text and sequence records. Each successful init gives a valid empty or
 * zero-filled value. Each fini frees with free() and leaves the record zero-filled, so a second
 * fini is harmless. Texts always keep a zero byte after their size bytes. A string sequence sets
 * up every element and, if one fails, undoes the ones already done; the primitive sequences made
 * by the macro are a single calloc block.
 */
#include "ros/rosidl/runtime_c.h"

#include <stdlib.h>
#include <string.h>

bool rosidl_runtime_c__String__init(rosidl_runtime_c__String* str) {
  if (!str) return false;
  /* Even the empty text gets a buffer, so after a successful init data always points at a
     terminated string. */
  str->data = (char*)malloc(1);
  if (!str->data) return false;
  str->data[0] = '\0';
  str->size = 0;
  str->capacity = 1;
  return true;
}

void rosidl_runtime_c__String__fini(rosidl_runtime_c__String* str) {
  if (!str) return;
  free(str->data);
  str->data = NULL;
  str->size = 0;
  str->capacity = 0;
}

bool rosidl_runtime_c__String__assignn(rosidl_runtime_c__String* str, const char* value, size_t n) {
  /* n == SIZE_MAX is refused because n + 1 would wrap to 0. A null value is allowed only with n 0,
     which gives an empty text. */
  if (!str || (!value && n > 0) || n == SIZE_MAX) return false;
  /* The new buffer is made before the old one is freed, so if allocation fails the text keeps its
     old content. */
  char* buf = (char*)malloc(n + 1);
  if (!buf) return false;
  if (n > 0) memcpy(buf, value, n);
  buf[n] = '\0';
  free(str->data);
  str->data = buf;
  str->size = n;
  /* For value "ab" and n 2, this gives size 2, capacity 3 and the bytes a, b, 0. */
  str->capacity = n + 1;
  return true;
}

bool rosidl_runtime_c__String__assign(rosidl_runtime_c__String* str, const char* value) {
  if (!value) return false;
  /* strlen stops at the first zero byte; assignn is the way to keep embedded zero bytes. */
  return rosidl_runtime_c__String__assignn(str, value, strlen(value));
}

bool rosidl_runtime_c__String__Sequence__init(rosidl_runtime_c__String__Sequence* seq, size_t size) {
  if (!seq) return false;
  /* Any earlier buffer is overwritten, not freed, so a sequence that holds data must be finalised
     first. */
  seq->data = NULL;
  seq->size = 0;
  seq->capacity = 0;
  if (size == 0) return true;
  /* calloc zero-fills the block, so elements not yet reached already read as empty texts. */
  rosidl_runtime_c__String* data = (rosidl_runtime_c__String*)calloc(size, sizeof *data);
  if (!data) return false;
  for (size_t i = 0; i < size; ++i) {
    if (!rosidl_runtime_c__String__init(&data[i])) {
      /* Only the elements already set up are released before the block is freed, and the sequence
         stays empty. */
      for (size_t j = 0; j < i; ++j) rosidl_runtime_c__String__fini(&data[j]);
      free(data);
      return false;
    }
  }
  seq->data = data;
  seq->size = size;
  seq->capacity = size;
  return true;
}

void rosidl_runtime_c__String__Sequence__fini(rosidl_runtime_c__String__Sequence* seq) {
  if (!seq) return;
  /* Null data is never walked, even when size is nonzero. */
  if (seq->data) {
    for (size_t i = 0; i < seq->size; ++i) rosidl_runtime_c__String__fini(&seq->data[i]);
  }
  free(seq->data);
  seq->data = NULL;
  seq->size = 0;
  seq->capacity = 0;
}

/* Primitive elements need no setup of their own: calloc gives all-zero bytes, and fini frees the
   block without touching the elements. */
#define KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE_IMPL(NAME, TYPE)                                        \
  bool rosidl_runtime_c__##NAME##__Sequence__init(rosidl_runtime_c__##NAME##__Sequence* seq,      \
                                                  size_t size) {                                  \
    if (!seq) return false;                                                                       \
    seq->data = NULL;                                                                             \
    seq->size = 0;                                                                                \
    seq->capacity = 0;                                                                            \
    if (size == 0) return true;                                                                   \
    seq->data = (TYPE*)calloc(size, sizeof(TYPE));                                                \
    if (!seq->data) return false;                                                                 \
    seq->size = size;                                                                             \
    seq->capacity = size;                                                                         \
    return true;                                                                                  \
  }                                                                                               \
  void rosidl_runtime_c__##NAME##__Sequence__fini(rosidl_runtime_c__##NAME##__Sequence* seq) {    \
    if (!seq) return;                                                                             \
    free(seq->data);                                                                              \
    seq->data = NULL;                                                                             \
    seq->size = 0;                                                                                \
    seq->capacity = 0;                                                                            \
  }

/* One init/fini pair per primitive element type, matching the record types declared in the header. */
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE_IMPL(float, float)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE_IMPL(double, double)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE_IMPL(boolean, bool)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE_IMPL(octet, uint8_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE_IMPL(char, signed char)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE_IMPL(uint8, uint8_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE_IMPL(int8, int8_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE_IMPL(uint16, uint16_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE_IMPL(int16, int16_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE_IMPL(uint32, uint32_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE_IMPL(int32, int32_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE_IMPL(uint64, uint64_t)
KESTRUN_ROSIDL_PRIMITIVE_SEQUENCE_IMPL(int64, int64_t)
