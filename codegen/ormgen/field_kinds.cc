/*
 * Holds the one ordered table of record field kinds and the lookup that picks a kind for a
 * singular message field. FindFieldKind walks the table in order and returns the first entry whose
 * protobuf type matches and whose message name is empty or equals the field's message type. The
 * plan keeps that pointer in each FieldModel, and the emitter fills the $acc$, $member$ and other
 * variables into the kind's statement templates.
 */
#include "codegen/ormgen/field_kinds.h"

#include "orm/column_types.h"

namespace kestrun::ormgen {
namespace {

using google::protobuf::FieldDescriptor;

// The statements that copy a field as it is.
constexpr std::string_view kCopyToRecord = "record.$member$ = message.$acc$();\n";
// Shared by the plain scalar kinds. The string kind also uses this setter back to the message, but
// it goes through the checked TextFromMessage on the way to the record.
constexpr std::string_view kCopyToMessage = "message.set_$acc$(this->$member$);\n";

// In order of preference: a message field takes the first kind that names
// its type, else the stored message, which comes last.
constexpr FieldKind kFieldKinds[] = {
    {FieldDescriptor::TYPE_MESSAGE, "utils.UUID", orm::kIdColumnType, "::kestrun::ormtype::UUID", "", false, false,
     "Id",
     "KESTRUN_RETURN_IF_ERROR(::kestrun::orm::IdFromMessage(message.has_$acc$() ? &message.$acc$() : nullptr, "
     "record.$member$));\n",
     "::kestrun::orm::IdToMessage(this->$member$, *message.mutable_$acc$());\n"},
    {FieldDescriptor::TYPE_STRING, "", orm::kTextColumnType, "std::string", "", false, false, "Text",
     "KESTRUN_RETURN_IF_ERROR(::kestrun::orm::TextFromMessage(message.$acc$(), $field_name$, $type$, "
     "record.$member$));\n",
     kCopyToMessage},
    {FieldDescriptor::TYPE_INT32, "", orm::kInt32ColumnType, "int32_t", " = 0", false, true, "Int32", kCopyToRecord,
     kCopyToMessage},
    {FieldDescriptor::TYPE_ENUM, "", orm::kInt32ColumnType, "int32_t", " = 0", false, false, "Int32",
     "record.$member$ = static_cast<int32_t>(message.$acc$());\n",
     "message.set_$acc$(static_cast<$enum_type$>(this->$member$));\n"},
    {FieldDescriptor::TYPE_INT64, "", orm::kInt64ColumnType, "int64_t", " = 0", false, true, "Int64", kCopyToRecord,
     kCopyToMessage},
    {FieldDescriptor::TYPE_FLOAT, "", orm::kFloatColumnType, "float", " = 0", false, false, "Float", kCopyToRecord,
     kCopyToMessage},
    {FieldDescriptor::TYPE_BOOL, "", orm::kBoolColumnType, "bool", " = false", false, false, "Bool", kCopyToRecord,
     kCopyToMessage},
    {FieldDescriptor::TYPE_BYTES, "", orm::kBytesColumnType, "std::string", "", true, false, "Bytes", kCopyToRecord,
     kCopyToMessage},
    {FieldDescriptor::TYPE_MESSAGE, "google.protobuf.Timestamp", orm::kTimeColumnType,
     "std::optional<::kestrun::orm::TimePoint>", "", true, false, "Time",
     "if (message.has_$acc$()) record.$member$ = ::kestrun::orm::TimeFromMessage(message.$acc$());\n",
     "if (this->$member$.has_value()) ::kestrun::orm::TimeToMessage(*this->$member$, *message.mutable_$acc$());\n"},
    {FieldDescriptor::TYPE_MESSAGE, "google.protobuf.Duration", orm::kDurationColumnType, "std::optional<int64_t>", "",
     true, false, "Duration",
     "if (message.has_$acc$()) record.$member$ = ::kestrun::orm::DurationToNanos(message.$acc$());\n",
     "if (this->$member$.has_value()) ::kestrun::orm::NanosToDuration(*this->$member$, *message.mutable_$acc$());\n"},
    {FieldDescriptor::TYPE_MESSAGE, "", orm::kStoredMessageColumnType, "std::optional<std::string>", "", true, false,
     "Stored",
     "KESTRUN_RETURN_IF_ERROR(::kestrun::orm::EncodeStored(message.has_$acc$() ? &message.$acc$() : nullptr, "
     "$field_name$, $type$, record.$member$));\n",
     "KESTRUN_RETURN_IF_ERROR(::kestrun::orm::DecodeStored(this->$member$, $field_name$, *message.mutable_$acc$()));\n"},
};

}  // namespace

// The generic stored-message entry has an empty name and comes last, so a Timestamp field takes
// the Time entry, a utils.UUID field takes the Id entry, and any other message falls through to
// Stored. Types with no entry, such as double, uint32 or a group, give nullptr.
const FieldKind* FindFieldKind(const FieldDescriptor* field) {
  for (const FieldKind& kind : kFieldKinds) {
    if (kind.proto_type != field->type()) continue;
    // message_type() is dereferenced only when a name is set, and every named entry is
    // TYPE_MESSAGE, so a scalar field never reaches it.
    if (kind.message_name.empty() || kind.message_name == field->message_type()->full_name()) return &kind;
  }
  return nullptr;
}

}  // namespace kestrun::ormgen
