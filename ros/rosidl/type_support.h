/* Type-support handles and member tables of ROS 2 interface types.
 *
 * The generator emits, for every message (and every service's request and
 * response), one ros_MessageMembers table describing the C record member by
 * member, in the manner of an introspection type support. The CDR code and the
 * generic init/fini walk these tables; nothing else about a type is needed to
 * put it on the wire. */
#ifndef KESTRUN_ROS_ROSIDL_TYPE_SUPPORT_H_
#define KESTRUN_ROS_ROSIDL_TYPE_SUPPORT_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum ros_TypeId {
  ros_TYPE_BOOL = 1,
  ros_TYPE_BYTE,    /* uint8_t */
  ros_TYPE_CHAR,    /* signed char (ROS "char" is uint8 on the wire) */
  ros_TYPE_FLOAT32,
  ros_TYPE_FLOAT64,
  ros_TYPE_INT8,
  ros_TYPE_UINT8,
  ros_TYPE_INT16,
  ros_TYPE_UINT16,
  ros_TYPE_INT32,
  ros_TYPE_UINT32,
  ros_TYPE_INT64,
  ros_TYPE_UINT64,
  ros_TYPE_STRING,  /* rosidl_runtime_c__String */
  ros_TYPE_MESSAGE, /* nested C record, see members_of */
} ros_TypeId;

typedef enum ros_ArrayKind {
  ros_ARRAY_NONE = 0,      /* a single value */
  ros_ARRAY_FIXED = 1,     /* T name[array_size] in the C record */
  ros_ARRAY_SEQUENCE = 2,  /* a __Sequence record (data, size, capacity) */
} ros_ArrayKind;

struct ros_MessageMembers;

typedef struct ros_MessageMember {
  const char* name;
  uint8_t type_id;               /* ros_TypeId */
  uint8_t array_kind;            /* ros_ArrayKind */
  size_t array_size;             /* element count of a fixed array; bound of a bounded sequence, else 0 */
  size_t string_upper_bound;     /* 0: unbounded */
  size_t offset;                 /* offsetof the member in the C record */
  const struct ros_MessageMembers* members_of; /* element type of a ros_TYPE_MESSAGE member */
  /* Declared default of a single value, or null: for numbers and booleans a
   * pointer to a value of the member's C type, for a text a zero-terminated
   * char array. */
  const void* default_value;
} ros_MessageMember;

typedef struct ros_MessageMembers {
  const char* package_name;   /* "quorin_protocol" */
  const char* subfolder;      /* "msg" or "srv" */
  const char* message_name;   /* "Object", "CloudInfer_Request" */
  uint32_t member_count;
  size_t size_of;             /* sizeof the C record */
  const ros_MessageMember* members;
} ros_MessageMembers;

typedef struct ros_ServiceMembers {
  const char* package_name;
  const char* service_name;   /* "CloudInfer" */
  const ros_MessageMembers* request;
  const ros_MessageMembers* response;
} ros_ServiceMembers;

/* Handles as the client library takes them. */
typedef struct rosidl_message_type_support_t {
  const char* typesupport_identifier; /* ros_kTypesupportIdentifier */
  const ros_MessageMembers* members;
} rosidl_message_type_support_t;

typedef struct rosidl_service_type_support_t {
  const char* typesupport_identifier;
  const ros_ServiceMembers* members;
  const rosidl_message_type_support_t* request;
  const rosidl_message_type_support_t* response;
} rosidl_service_type_support_t;

extern const char ros_kTypesupportIdentifier[];

/* Bytes of one element of the member in the C record (the whole member for a
 * single value; one element of a fixed array or of a sequence's block). */
size_t ros_member_element_size(const ros_MessageMember* member);

/* Generic record life cycle driven by the member table:
 * init zero-fills the record, gives every single text an empty one-byte
 * buffer, every nested record its own init, and applies declared defaults;
 * lists start empty (null data, size 0, capacity 0).
 * fini releases every text buffer and list block (recursively) and leaves the
 * record zero-filled. Both accept records whose texts have null data. */
bool ros_message_init(const ros_MessageMembers* members, void* record);
void ros_message_fini(const ros_MessageMembers* members, void* record);
/* calloc + init; null when out of memory. */
void* ros_message_create(const ros_MessageMembers* members);
/* fini + free; null is ignored. */
void ros_message_destroy(const ros_MessageMembers* members, void* record);

/* A list of records described by `members`, in the layout of every __Sequence
 * record (data, size, capacity). init gives size records, each from
 * ros_message_init (size 0: null data); fini finalises every element and frees
 * the block, leaving null data, size 0 and capacity 0 (null data is never
 * walked, whatever the size says). */
bool ros_message_sequence_init(const ros_MessageMembers* members, void* sequence, size_t size);
void ros_message_sequence_fini(const ros_MessageMembers* members, void* sequence);

#ifdef __cplusplus
}
#endif

#endif /* KESTRUN_ROS_ROSIDL_TYPE_SUPPORT_H_ */
