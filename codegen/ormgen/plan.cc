/*
 * Turns a schema file's descriptors into a FileModel and refuses anything no record can be made
 * of. PlanFile collects every message marked ormable, nested ones included. PlanRecord checks the
 * message option, plans each field through PlanField and ApplyTag, rejects clashing record or
 * column names, and sorts the fields by name while keeping the declaration order as indexes.
 * RefuseUnimplemented refuses any option field that is not listed as implemented. The first
 * refusal ends planning with InvalidArgument naming the message or field.
 */
#include "codegen/ormgen/plan.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "google/protobuf/compiler/code_generator.h"
#include "google/protobuf/compiler/cpp/names.h"
#include "options/orm.pb.h"
#include "orm/names.h"
#include "robot_libs/base/status_macros.h"

namespace kestrun::ormgen {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
namespace cpp = google::protobuf::compiler::cpp;

// The namespace of the file's generated C++ code, e.g. "manage_task_map".
std::string CppNamespace(const FileDescriptor* file) {
  // A file without a package gives an empty namespace. Each dot becomes a scope separator, e.g.
  // "a.b" gives "a::b".
  return absl::StrReplaceAll(file->package(), {{".", "::"}});
}

// `stem` upper-cased with every byte but letters and digits as '_', for
// macro names.
std::string MacroStem(const std::string& stem) {
  std::string out;
  // Each byte is cast to unsigned char before the ASCII test; e.g. "cloud/operate_zone" gives
  // "CLOUD_OPERATE_ZONE".
  for (char c : stem) out += absl::ascii_isalnum(static_cast<unsigned char>(c)) ? absl::ascii_toupper(c) : '_';
  return out;
}

absl::Status Refuse(const std::string& where, const std::string& what) {
  return absl::InvalidArgumentError(absl::StrCat(where, ": ", what));
}

// Refuses every field set in `options` (written `path` in a schema, e.g.
// "(orm.field)") that is not one of `implemented` or on the way to one, and
// fields `options` does not know (from a newer options schema).
absl::Status RefuseUnimplemented(const google::protobuf::Message& options, const std::string& path,
                                 const std::set<std::string>& implemented, const std::string& where) {
  const google::protobuf::Reflection* reflection = options.GetReflection();
  const google::protobuf::UnknownFieldSet& unknown = reflection->GetUnknownFields(options);
  // Unknown fields are checked first because ListFields does not report them. Only the first
  // unknown field number is named.
  if (unknown.field_count() > 0) {
    return Refuse(where, absl::StrCat("record option ", path, " has a field number this generator does not know (",
                                      unknown.field(0).number(), ")"));
  }
  std::vector<const FieldDescriptor*> set;
  reflection->ListFields(options, &set);
  for (const FieldDescriptor* f : set) {
    const std::string option = absl::StrCat(path, ".", f->name());
    if (implemented.count(option) > 0) continue;
    // An option that is not itself implemented may still lead to implemented subfields. The first
    // set entry at or after "option." shows whether any implemented path starts with it, and only
    // then is a singular message descended into. E.g. for (orm.field).tag the entry
    // (orm.field).tag.auto_increment is found, so tag's own set fields are checked in turn.
    auto next = implemented.lower_bound(option + ".");
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE && !f->is_repeated() && next != implemented.end() &&
        absl::StartsWith(*next, option + ".")) {
      KESTRUN_RETURN_IF_ERROR(RefuseUnimplemented(reflection->GetMessage(options, f), option, implemented, where));
      continue;
    }
    return Refuse(where, absl::StrCat("record option ", option, " is not implemented"));
  }
  return absl::OkStatus();
}

// Applies the field's OrmTag: the type text "<type>[;default:<value>][;index:<name>]",
// the primary key and auto-increment flags.
absl::Status ApplyTag(const FieldDescriptor* field, FieldModel& f) {
  f.type = std::string(f.kind->column_type);
  if (!field->options().HasExtension(::orm::field)) return absl::OkStatus();
  const ::orm::OrmTag& tag = field->options().GetExtension(::orm::field).tag();
  if (!tag.type().empty()) {
    // The first part, when not empty, replaces the kind's column type; e.g.
    // "varchar(64);index:by_name" gives type varchar(64) and index by_name. A trailing ';' leaves
    // an empty part, which matches neither prefix and is refused.
    std::vector<std::string> parts = absl::StrSplit(tag.type(), ';');
    if (!parts[0].empty()) f.type = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) {
      const std::string& part = parts[i];
      if (absl::StartsWith(part, "default:")) {
        f.default_value = part.substr(8);
      } else if (absl::StartsWith(part, "index:")) {
        f.index = part.substr(6);
      } else {
        return Refuse(field->full_name(), absl::StrCat("unknown column attribute \"", part, "\""));
      }
    }
  }
  f.primary_key = tag.primary_key();
  f.auto_increment = tag.auto_increment();
  // Only the int32 and int64 kinds set integer, so auto_increment on any other kind fails here.
  if (f.auto_increment && !f.kind->integer) return Refuse(field->full_name(), "auto_increment needs an integer field");
  return absl::OkStatus();
}

// The field's column, or nullopt for a field that has none (a repeated
// scalar or enumeration).
absl::StatusOr<std::optional<FieldModel>> PlanField(const FieldDescriptor* field) {
  const bool has_options = field->options().HasExtension(::orm::field);
  // Repeated fields that are not messages are skipped without a column. A repeated message field,
  // maps included, is refused, and so is an (orm.field) option on any skipped field.
  if (field->is_repeated()) {
    if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
      return Refuse(field->full_name(), "a repeated message field has no column");
    }
    if (has_options) return Refuse(field->full_name(), "record option (orm.field) on a field that has no column");
    return std::nullopt;
  }
  FieldModel f;
  f.kind = FindFieldKind(field);
  if (f.kind == nullptr) return Refuse(field->full_name(), absl::StrCat("no column kind for type ", field->type_name()));
  if (has_options) {
    KESTRUN_RETURN_IF_ERROR(RefuseUnimplemented(
        field->options().GetExtension(::orm::field), "(orm.field)",
        {"(orm.field).tag.type", "(orm.field).tag.primary_key", "(orm.field).tag.auto_increment"},
        field->full_name()));
  }
  f.name = field->name();
  f.accessor = cpp::FieldName(field);
  f.member = orm::RecordFieldName(field->name());
  // The column name is derived from the record member name, not from the message field name.
  f.column = orm::ColumnName(f.member);
  if (field->type() == FieldDescriptor::TYPE_ENUM) f.enum_type = cpp::QualifiedClassName(field->enum_type());
  KESTRUN_RETURN_IF_ERROR(ApplyTag(field, f));
  // A primary key is never nullable, even when its kind is; every other field follows its kind.
  f.nullable = !f.primary_key && f.kind->nullable;
  return f;
}

absl::StatusOr<RecordModel> PlanRecord(const Descriptor* message) {
  // The option is read without HasExtension, because the messages that reach here were collected
  // only when it is set.
  KESTRUN_RETURN_IF_ERROR(RefuseUnimplemented(message->options().GetExtension(::orm::opts), "(orm.opts)",
                                              {"(orm.opts).ormable"}, message->full_name()));
  RecordModel r;
  r.message = message->name();
  r.message_type = cpp::QualifiedClassName(message);
  r.record = cpp::ClassName(message) + "ORM";
  r.qualified_record = r.message_type + "ORM";
  r.table = orm::TableName(message->name());
  // Names the record type declares itself.
  const std::set<std::string> reserved = {"Message", "TableName", "Columns", "ToPB", "ColumnValues", "SetColumnValues"};
  std::set<std::string> members;
  std::set<std::string> columns;
  for (int i = 0; i < message->field_count(); ++i) {
    const FieldDescriptor* field = message->field(i);
    KESTRUN_ASSIGN_OR_RETURN(std::optional<FieldModel> f, PlanField(field));
    if (!f.has_value()) continue;
    if (reserved.count(f->member) > 0 || !members.insert(f->member).second) {
      return Refuse(field->full_name(), absl::StrCat("record field name ", f->member, " is taken"));
    }
    if (!columns.insert(f->column).second) {
      return Refuse(field->full_name(), absl::StrCat("column name ", f->column, " is taken"));
    }
    r.fields.push_back(*std::move(f));
  }
  // Declaration order is the order planned; the fields go to byte order.
  std::vector<size_t> by_name(r.fields.size());
  std::iota(by_name.begin(), by_name.end(), 0);
  std::sort(by_name.begin(), by_name.end(),
            [&](size_t a, size_t b) { return r.fields[a].member < r.fields[b].member; });
  std::vector<FieldModel> sorted;
  r.declaration_order.resize(by_name.size());
  for (size_t i = 0; i < by_name.size(); ++i) {
    sorted.push_back(std::move(r.fields[by_name[i]]));
    r.declaration_order[by_name[i]] = i;
  }
  r.fields = std::move(sorted);
  return r;
}

void CollectRecords(const Descriptor* message, std::vector<const Descriptor*>& out) {
  // A message is a record only when the option is present and ormable is true. Nested messages are
  // searched even when their parent is not a record, depth first, with each parent before its
  // children.
  if (message->options().HasExtension(::orm::opts) && message->options().GetExtension(::orm::opts).ormable()) {
    out.push_back(message);
  }
  for (int i = 0; i < message->nested_type_count(); ++i) CollectRecords(message->nested_type(i), out);
}

}  // namespace

absl::StatusOr<FileModel> PlanFile(const FileDescriptor* file) {
  FileModel model;
  model.proto = file->name();
  // StripProto removes the .proto suffix. The stem keeps its directories, and MacroStem turns
  // their separators into underscores.
  model.stem = google::protobuf::compiler::StripProto(file->name());
  model.cpp_namespace = CppNamespace(file);
  model.header_guard = "KESTRUN_GEN_" + MacroStem(model.stem) + "_ORM_H_";
  model.records_macro = "KESTRUN_ORM_RECORDS_" + MacroStem(model.stem);
  std::vector<const Descriptor*> messages;
  for (int i = 0; i < file->message_type_count(); ++i) CollectRecords(file->message_type(i), messages);
  for (const Descriptor* message : messages) {
    KESTRUN_ASSIGN_OR_RETURN(RecordModel record, PlanRecord(message));
    model.records.push_back(std::move(record));
  }
  return model;
}

}  // namespace kestrun::ormgen
