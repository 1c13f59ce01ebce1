// The field kinds of the records: for each, which message fields it takes,
// and everything the generated code needs to keep such a field in a record
// and a column. One table; the plan picks a kind per field and the emitter
// prints from it.
#ifndef KESTRUN_CODEGEN_ORMGEN_FIELD_KINDS_H_
#define KESTRUN_CODEGEN_ORMGEN_FIELD_KINDS_H_

#include <string_view>

#include "google/protobuf/descriptor.h"

namespace kestrun::ormgen {

struct FieldKind {
  // The message fields of the kind: their type and, for a message type, its
  // full name; empty for the stored message, which takes any other message.
  google::protobuf::FieldDescriptor::Type proto_type;
  std::string_view message_name;
  // The column type when the field option names none (orm/column_types.h).
  std::string_view column_type;
  // The record field: its C++ type and the initialiser after its name.
  std::string_view member_type;
  std::string_view initialiser;
  // The column may be NULL (unless it is the key).
  bool nullable;
  // The column may auto-increment.
  bool integer;
  // The runtime's <runtime>Column and Read<runtime>Column take the record
  // field to a column value and back.
  std::string_view runtime;
  // One statement each from the message field to the record field (in
  // ToORM) and back (in ToPB). Variables: $acc$ (the message accessor),
  // $member$ (the record field), $field_name$ (the message field's name as a
  // C++ string literal), $type$ (the column type as a literal), $enum_type$
  // (the qualified enumeration type).
  std::string_view to_record;
  std::string_view to_message;
};

// The kind of a singular field; nullptr when no column can hold it.
const FieldKind* FindFieldKind(const google::protobuf::FieldDescriptor* field);

}  // namespace kestrun::ormgen

#endif  // KESTRUN_CODEGEN_ORMGEN_FIELD_KINDS_H_
