/*
 * Builds and tears down C message records from a member table. Each member gives an offset, a type
 * id, an array kind and, for a nested message, that type's own table. Init zero-fills the record,
 * then sets texts, nested messages and single-value defaults member by member, leaving dynamic
 * sequences empty. Fini walks the same table, releasing texts, nested records and sequence blocks,
 * and zero-fills again. The create/destroy pair and the sequence pair apply these to heap records
 * and blocks of records.
 */
#include "ros/rosidl/type_support.h"

#include <stdlib.h>
#include <string.h>

#include "ros/rosidl/runtime_c.h"

const char ros_kTypesupportIdentifier[] = "kestrun_introspection_c";

/* Gives the size of one element in the record, used as the step between array and sequence
   elements; an unknown type id gives 0. For example, a FLOAT64 fixed array of 3 at offset 8 has
   its elements at 8, 16 and 24. */
size_t ros_member_element_size(const ros_MessageMember* m) {
  switch ((ros_TypeId)m->type_id) {
    case ros_TYPE_BOOL: return sizeof(bool);
    case ros_TYPE_BYTE:
    case ros_TYPE_CHAR:
    case ros_TYPE_INT8:
    case ros_TYPE_UINT8: return 1;
    case ros_TYPE_INT16:
    case ros_TYPE_UINT16: return 2;
    case ros_TYPE_FLOAT32:
    case ros_TYPE_INT32:
    case ros_TYPE_UINT32: return 4;
    case ros_TYPE_FLOAT64:
    case ros_TYPE_INT64:
    case ros_TYPE_UINT64: return 8;
    case ros_TYPE_STRING: return sizeof(rosidl_runtime_c__String);
    /* A nested message's element size is the size of its own record. */
    case ros_TYPE_MESSAGE: return m->members_of->size_of;
  }
  return 0;
}

static bool InitValue(const ros_MessageMember* m, void* value) {
  if (m->type_id == ros_TYPE_STRING) {
    /* Defaults apply only to single values; the elements of a fixed array get an empty text
       instead. */
    if (m->default_value && m->array_kind == ros_ARRAY_NONE) {
      return rosidl_runtime_c__String__assign((rosidl_runtime_c__String*)value, (const char*)m->default_value);
    }
    return rosidl_runtime_c__String__init((rosidl_runtime_c__String*)value);
  }
  if (m->type_id == ros_TYPE_MESSAGE) return ros_message_init(m->members_of, value);
  /* The default is copied raw, element-size bytes, so it must point at a value of the member's C
     type; fixed-array elements keep the zeros from memset. */
  if (m->default_value && m->array_kind == ros_ARRAY_NONE) memcpy(value, m->default_value, ros_member_element_size(m));
  return true;
}

static void FiniValue(const ros_MessageMember* m, void* value) {
  if (m->type_id == ros_TYPE_STRING) {
    rosidl_runtime_c__String__fini((rosidl_runtime_c__String*)value);
  } else if (m->type_id == ros_TYPE_MESSAGE) {
    ros_message_fini(m->members_of, value);
  }
}

bool ros_message_init(const ros_MessageMembers* members, void* record) {
  if (!members || !record) return false;
  /* Zeroing first means every member not yet reached reads as empty, so the fini after a failure
     only releases what was set. */
  memset(record, 0, members->size_of);
  for (uint32_t i = 0; i < members->member_count; ++i) {
    const ros_MessageMember* m = &members->members[i];
    char* field = (char*)record + m->offset;
    bool ok = true;
    if (m->array_kind == ros_ARRAY_NONE) {
      ok = InitValue(m, field);
    } else if (m->array_kind == ros_ARRAY_FIXED) {
      const size_t elem = ros_member_element_size(m);
      for (size_t k = 0; ok && k < m->array_size; ++k) ok = InitValue(m, field + k * elem);
    }
    if (!ok) {
      /* Rolls back the members already set; the record ends zero-filled. */
      ros_message_fini(members, record);
      return false;
    }
  }
  return true;
}

void ros_message_fini(const ros_MessageMembers* members, void* record) {
  if (!members || !record) return;
  for (uint32_t i = 0; i < members->member_count; ++i) {
    const ros_MessageMember* m = &members->members[i];
    char* field = (char*)record + m->offset;
    const size_t elem = ros_member_element_size(m);
    if (m->array_kind == ros_ARRAY_NONE) {
      FiniValue(m, field);
    } else if (m->array_kind == ros_ARRAY_FIXED) {
      for (size_t k = 0; k < m->array_size; ++k) FiniValue(m, field + k * elem);
    } else {
      rosidl_runtime_c__Sequence* seq = (rosidl_runtime_c__Sequence*)field;
      if (seq->data) {
        for (size_t k = 0; k < seq->size; ++k) FiniValue(m, (char*)seq->data + k * elem);
      }
      free(seq->data);
    }
  }
  /* Leaves a zero-filled record, so a second fini finds nothing to free. */
  memset(record, 0, members->size_of);
}

void* ros_message_create(const ros_MessageMembers* members) {
  if (!members) return NULL;
  /* init zero-fills again and sets defaults; a failed init has already rolled back its own
     members, so only the block is freed. */
  void* record = calloc(1, members->size_of);
  if (!record) return NULL;
  if (!ros_message_init(members, record)) {
    free(record);
    return NULL;
  }
  return record;
}

void ros_message_destroy(const ros_MessageMembers* members, void* record) {
  /* members must be the table the record was created with, since fini walks its offsets. */
  if (!record) return;
  ros_message_fini(members, record);
  free(record);
}

bool ros_message_sequence_init(const ros_MessageMembers* members, void* sequence, size_t size) {
  if (!members || !sequence) return false;
  rosidl_runtime_c__Sequence* seq = (rosidl_runtime_c__Sequence*)sequence;
  seq->data = NULL;
  seq->size = 0;
  seq->capacity = 0;
  if (size == 0) return true;
  char* block = (char*)calloc(size, members->size_of);
  if (!block) return false;
  for (size_t i = 0; i < size; ++i) {
    /* A failed ros_message_init has already finalised its own element, so only the earlier ones
       are rolled back here. */
    if (!ros_message_init(members, block + i * members->size_of)) {
      for (size_t j = 0; j < i; ++j) ros_message_fini(members, block + j * members->size_of);
      free(block);
      return false;
    }
  }
  seq->data = block;
  seq->size = size;
  seq->capacity = size;
  return true;
}

void ros_message_sequence_fini(const ros_MessageMembers* members, void* sequence) {
  if (!members || !sequence) return;
  rosidl_runtime_c__Sequence* seq = (rosidl_runtime_c__Sequence*)sequence;
  /* As in ros_message_fini, null data is never walked, whatever size says. */
  if (seq->data) {
    for (size_t i = 0; i < seq->size; ++i) ros_message_fini(members, (char*)seq->data + i * members->size_of);
  }
  free(seq->data);
  seq->data = NULL;
  seq->size = 0;
  seq->capacity = 0;
}
