// The plan of a schema file's records: from the descriptors to a model that
// the emitter prints without looking at a descriptor again. Every refusal of
// a schema happens here.
#ifndef KESTRUN_CODEGEN_ORMGEN_PLAN_H_
#define KESTRUN_CODEGEN_ORMGEN_PLAN_H_

#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "codegen/ormgen/field_kinds.h"
#include "google/protobuf/descriptor.h"

namespace kestrun::ormgen {

// One stored field of a message: a record field and its column.
struct FieldModel {
  const FieldKind* kind = nullptr;
  std::string name;       // the message field's name, e.g. "created_at"
  std::string accessor;   // protoc's C++ accessor, e.g. "created_at", "order_"
  std::string member;     // record field, e.g. "CreatedAt"
  std::string column;     // e.g. "created_at"
  std::string type;       // SQL column type
  std::string default_value;
  std::string index;
  std::string enum_type;  // qualified C++ enumeration type; enumerations only
  bool primary_key = false;
  bool auto_increment = false;
  bool nullable = false;
};

struct RecordModel {
  std::string message;           // the message's name, e.g. "ZoneInfo"
  std::string message_type;      // e.g. "::manage_task_map::ZoneInfo"
  std::string record;            // e.g. "ZoneInfoORM"
  std::string qualified_record;  // e.g. "::manage_task_map::ZoneInfoORM"
  std::string table;
  // The record's fields in byte order of their names, which is also the
  // order of the table's columns.
  std::vector<FieldModel> fields;
  // Indexes into `fields` in the message's declaration order, the order of
  // the conversions.
  std::vector<size_t> declaration_order;
};

struct FileModel {
  std::string proto;          // e.g. "cloud/operate_zone.proto"
  std::string stem;           // e.g. "cloud/operate_zone"
  std::string cpp_namespace;  // e.g. "manage_task_map"; empty without package
  std::string header_guard;
  std::string records_macro;  // KESTRUN_ORM_RECORDS_<STEM>
  std::vector<RecordModel> records;  // in declaration order
};

// The records of `file`: every message, nested ones included, that carries
// `option (orm.opts) = { ormable: true }`. InvalidArgument names the message
// or field for a schema no record can be made of, and for a record option
// this generator does not implement.
absl::StatusOr<FileModel> PlanFile(const google::protobuf::FileDescriptor* file);

}  // namespace kestrun::ormgen

#endif  // KESTRUN_CODEGEN_ORMGEN_PLAN_H_
