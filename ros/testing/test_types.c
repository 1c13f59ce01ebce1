/*
 * Defines the member tables and type-support handles declared in test_types.h, one
 * ros_MessageMember row per C-record field in declaration order. The MEMBER macro fills each row
 * with the field's name as text and its offsetof offset, and leaves default_value null, so no
 * table here declares defaults. Rows of ros_TYPE_MESSAGE point at the Nested or Empty table, and
 * the handles at the end tie the CloudInfer request and response tables to the service table.
 */
#include "ros/testing/test_types.h"

#include <stddef.h>

/* Positional, in the field order of ros_MessageMember: name, type_id, array_kind, array_size,
   string_upper_bound, offset, members_of, default_value; stringizing NAME keeps the member name
   and the C field identical. */
#define MEMBER(REC, NAME, TYPE, KIND, SIZE, BOUND, OF) \
  { #NAME, TYPE, KIND, SIZE, BOUND, offsetof(REC, NAME), OF, NULL }

/* The empty record is described by its placeholder uint8, so the table walkers treat that byte
   like any other member. */
static const ros_MessageMember kEmptyMembers[] = {
    MEMBER(kestrun_test__msg__Empty, structure_needs_at_least_one_member, ros_TYPE_UINT8, ros_ARRAY_NONE, 0, 0, NULL),
};
const ros_MessageMembers kestrun_test__msg__Empty__members = {
    "kestrun_test", "msg", "Empty", 1, sizeof(kestrun_test__msg__Empty), kEmptyMembers};

/* Bare reuses the Empty record's size with member_count 0 and no rows, so a walk of it visits
   nothing. */
const ros_MessageMembers kestrun_test__msg__Bare__members = {
    "kestrun_test", "msg", "Bare", 0, sizeof(kestrun_test__msg__Empty), NULL};

#define NESTED(NAME, TYPE, KIND) MEMBER(kestrun_test__msg__Nested, NAME, TYPE, KIND, 0, 0, NULL)
/* Offsets come from offsetof, so the padding between int8 a and double d is accounted for; values,
   a sequence with array_size 0, is unbounded. */
static const ros_MessageMember kNestedMembers[] = {
    NESTED(a, ros_TYPE_INT8, ros_ARRAY_NONE),
    NESTED(d, ros_TYPE_FLOAT64, ros_ARRAY_NONE),
    NESTED(name, ros_TYPE_STRING, ros_ARRAY_NONE),
    NESTED(values, ros_TYPE_UINT16, ros_ARRAY_SEQUENCE),
};
const ros_MessageMembers kestrun_test__msg__Nested__members = {
    "kestrun_test", "msg", "Nested", 4, sizeof(kestrun_test__msg__Nested), kNestedMembers};

#define ALL(NAME, TYPE, KIND, SIZE, BOUND, OF) MEMBER(kestrun_test__msg__AllKinds, NAME, TYPE, KIND, SIZE, BOUND, OF)
#define ALL1(NAME, TYPE) ALL(NAME, TYPE, ros_ARRAY_NONE, 0, 0, NULL)
/* array_size is the element count for the fixed arrays (3, 2, 2) and the bound for bounded_ints
   (3); bounded_text alone has a string bound, 5. */
static const ros_MessageMember kAllKindsMembers[] = {
    ALL1(flag, ros_TYPE_BOOL),
    ALL1(byte_value, ros_TYPE_BYTE),
    ALL1(char_value, ros_TYPE_CHAR),
    ALL1(i8, ros_TYPE_INT8),
    ALL1(u8, ros_TYPE_UINT8),
    ALL1(i16, ros_TYPE_INT16),
    ALL1(u16, ros_TYPE_UINT16),
    ALL1(i32, ros_TYPE_INT32),
    ALL1(u32, ros_TYPE_UINT32),
    ALL1(i64, ros_TYPE_INT64),
    ALL1(u64, ros_TYPE_UINT64),
    ALL1(f32, ros_TYPE_FLOAT32),
    ALL1(f64, ros_TYPE_FLOAT64),
    ALL1(text, ros_TYPE_STRING),
    ALL(bounded_text, ros_TYPE_STRING, ros_ARRAY_NONE, 0, 5, NULL),
    ALL(fixed_ints, ros_TYPE_INT32, ros_ARRAY_FIXED, 3, 0, NULL),
    ALL(fixed_texts, ros_TYPE_STRING, ros_ARRAY_FIXED, 2, 0, NULL),
    ALL(fixed_nested, ros_TYPE_MESSAGE, ros_ARRAY_FIXED, 2, 0, &kestrun_test__msg__Nested__members),
    ALL(seq_i16, ros_TYPE_INT16, ros_ARRAY_SEQUENCE, 0, 0, NULL),
    ALL(seq_f64, ros_TYPE_FLOAT64, ros_ARRAY_SEQUENCE, 0, 0, NULL),
    ALL(seq_texts, ros_TYPE_STRING, ros_ARRAY_SEQUENCE, 0, 0, NULL),
    ALL(seq_nested, ros_TYPE_MESSAGE, ros_ARRAY_SEQUENCE, 0, 0, &kestrun_test__msg__Nested__members),
    ALL(seq_bools, ros_TYPE_BOOL, ros_ARRAY_SEQUENCE, 0, 0, NULL),
    ALL(bounded_ints, ros_TYPE_INT32, ros_ARRAY_SEQUENCE, 3, 0, NULL),
    ALL(nested, ros_TYPE_MESSAGE, ros_ARRAY_NONE, 0, 0, &kestrun_test__msg__Nested__members),
    ALL(empty, ros_TYPE_MESSAGE, ros_ARRAY_NONE, 0, 0, &kestrun_test__msg__Empty__members),
};
/* member_count is counted from the array (26 rows), while the other tables write theirs by hand
   and must be kept in step with their rows. */
const ros_MessageMembers kestrun_test__msg__AllKinds__members = {
    "kestrun_test", "msg", "AllKinds", sizeof kAllKindsMembers / sizeof kAllKindsMembers[0],
    sizeof(kestrun_test__msg__AllKinds), kAllKindsMembers};

#define REQ(NAME, TYPE) MEMBER(kestrun_test__srv__CloudInfer_Request, NAME, TYPE, ros_ARRAY_NONE, 0, 0, NULL)
static const ros_MessageMember kRequestMembers[] = {
    REQ(task_type, ros_TYPE_STRING),
    REQ(params, ros_TYPE_STRING),
};
const ros_MessageMembers kestrun_test__srv__CloudInfer_Request__members = {
    "kestrun_test", "srv", "CloudInfer_Request", 2, sizeof(kestrun_test__srv__CloudInfer_Request), kRequestMembers};

#define RSP(NAME, TYPE) MEMBER(kestrun_test__srv__CloudInfer_Response, NAME, TYPE, ros_ARRAY_NONE, 0, 0, NULL)
static const ros_MessageMember kResponseMembers[] = {
    RSP(success, ros_TYPE_BOOL),
    RSP(is_abnormal, ros_TYPE_BOOL),
    RSP(reason, ros_TYPE_STRING),
    RSP(params, ros_TYPE_STRING),
};
const ros_MessageMembers kestrun_test__srv__CloudInfer_Response__members = {
    "kestrun_test", "srv", "CloudInfer_Response", 4, sizeof(kestrun_test__srv__CloudInfer_Response),
    kResponseMembers};

const ros_ServiceMembers kestrun_test__srv__CloudInfer__members = {
    "kestrun_test", "CloudInfer", &kestrun_test__srv__CloudInfer_Request__members,
    &kestrun_test__srv__CloudInfer_Response__members};

const rosidl_message_type_support_t kestrun_test__srv__CloudInfer_Request__type_support = {
    ros_kTypesupportIdentifier, &kestrun_test__srv__CloudInfer_Request__members};
const rosidl_message_type_support_t kestrun_test__srv__CloudInfer_Response__type_support = {
    ros_kTypesupportIdentifier, &kestrun_test__srv__CloudInfer_Response__members};
/* The service handle points to the two message handles above, which share the member tables that
   the service table names. */
const rosidl_service_type_support_t kestrun_test__srv__CloudInfer__type_support = {
    ros_kTypesupportIdentifier, &kestrun_test__srv__CloudInfer__members,
    &kestrun_test__srv__CloudInfer_Request__type_support, &kestrun_test__srv__CloudInfer_Response__type_support};
