/* Hand-written C records, member tables and type-support handles of the
 * interface types that the ros/ tests use:
 *
 *   kestrun_test/msg/Empty      no fields
 *   kestrun_test/msg/Nested     int8, float64, string, uint16[]
 *   kestrun_test/msg/AllKinds   one member of every kind the wire knows
 *   kestrun_test/srv/CloudInfer the node's service shape: two strings in,
 *                               two booleans and two strings out
 *
 * They follow the layout rules of generated records: members in definition
 * order, texts as rosidl_runtime_c__String, lists as __Sequence records, a
 * record without fields holding structure_needs_at_least_one_member. */
#ifndef KESTRUN_ROS_TESTING_TEST_TYPES_H_
#define KESTRUN_ROS_TESTING_TEST_TYPES_H_

#include <stdbool.h>
#include <stdint.h>

#include "ros/rosidl/runtime_c.h"
#include "ros/rosidl/type_support.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct kestrun_test__msg__Empty {
  uint8_t structure_needs_at_least_one_member;
} kestrun_test__msg__Empty;

typedef struct kestrun_test__msg__Nested {
  int8_t a;
  double d;
  rosidl_runtime_c__String name;
  rosidl_runtime_c__uint16__Sequence values;
} kestrun_test__msg__Nested;

typedef struct kestrun_test__msg__Nested__Sequence {
  kestrun_test__msg__Nested* data;
  size_t size;
  size_t capacity;
} kestrun_test__msg__Nested__Sequence;

typedef struct kestrun_test__msg__AllKinds {
  bool flag;
  uint8_t byte_value;
  signed char char_value;
  int8_t i8;
  uint8_t u8;
  int16_t i16;
  uint16_t u16;
  int32_t i32;
  uint32_t u32;
  int64_t i64;
  uint64_t u64;
  float f32;
  double f64;
  rosidl_runtime_c__String text;
  rosidl_runtime_c__String bounded_text; /* string<=5 */
  int32_t fixed_ints[3];
  rosidl_runtime_c__String fixed_texts[2];
  kestrun_test__msg__Nested fixed_nested[2];
  rosidl_runtime_c__int16__Sequence seq_i16;
  rosidl_runtime_c__double__Sequence seq_f64;
  rosidl_runtime_c__String__Sequence seq_texts;
  kestrun_test__msg__Nested__Sequence seq_nested;
  rosidl_runtime_c__boolean__Sequence seq_bools;
  rosidl_runtime_c__int32__Sequence bounded_ints; /* int32[<=3] */
  kestrun_test__msg__Nested nested;
  kestrun_test__msg__Empty empty;
} kestrun_test__msg__AllKinds;

typedef struct kestrun_test__srv__CloudInfer_Request {
  rosidl_runtime_c__String task_type;
  rosidl_runtime_c__String params;
} kestrun_test__srv__CloudInfer_Request;

typedef struct kestrun_test__srv__CloudInfer_Response {
  bool success;
  bool is_abnormal;
  rosidl_runtime_c__String reason;
  rosidl_runtime_c__String params;
} kestrun_test__srv__CloudInfer_Response;

extern const ros_MessageMembers kestrun_test__msg__Empty__members;
extern const ros_MessageMembers kestrun_test__msg__Nested__members;
extern const ros_MessageMembers kestrun_test__msg__AllKinds__members;
/* A table without any member (size 1), as an empty message may also be
 * described. */
extern const ros_MessageMembers kestrun_test__msg__Bare__members;
extern const ros_MessageMembers kestrun_test__srv__CloudInfer_Request__members;
extern const ros_MessageMembers kestrun_test__srv__CloudInfer_Response__members;
extern const ros_ServiceMembers kestrun_test__srv__CloudInfer__members;

extern const rosidl_message_type_support_t kestrun_test__srv__CloudInfer_Request__type_support;
extern const rosidl_message_type_support_t kestrun_test__srv__CloudInfer_Response__type_support;
extern const rosidl_service_type_support_t kestrun_test__srv__CloudInfer__type_support;

#ifdef __cplusplus
}
#endif

#endif /* KESTRUN_ROS_TESTING_TEST_TYPES_H_ */
