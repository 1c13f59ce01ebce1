#include "codegen/ormgen/generator.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "google/protobuf/descriptor.h"
#include "google/protobuf/io/printer.h"
#include "google/protobuf/io/zero_copy_stream.h"
#include "options/orm.pb.h"
#include "orm/column_types.h"
#include "orm/names.h"

namespace kestrun::ormgen {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using Vars = std::map<std::string, std::string>;

// How a message field is kept in a record and a column.
enum class Kind { kId, kText, kInt32, kEnum, kInt64, kFloat, kBool, kBytes, kTime, kDuration, kStored };

struct FieldPlan {
  const FieldDescriptor* field = nullptr;
  Kind kind = Kind::kText;
  std::string member;  // record field name
  std::string column;
  std::string type;
  std::string default_value;
  std::string index;
  bool primary_key = false;
  bool auto_increment = false;
  bool nullable = false;
};

struct RecordPlan {
  const Descriptor* message = nullptr;
  std::string message_type;  // qualified C++ name of the message
  std::string record;        // <E>ORM
  std::string qualified_record;
  std::string table;
  std::vector<FieldPlan> declared;  // in declaration order, stored fields only
  std::vector<FieldPlan> members;   // in byte order of the record field names
};

// Names that protoc's C++ generator suffixes with "_" in accessors.
const std::set<std::string_view>& CppKeywords() {
  static const auto* keywords = new std::set<std::string_view>{
      "NULL",      "alignas",   "alignof",   "and",          "and_eq",        "asm",         "auto",
      "bitand",    "bitor",     "bool",      "break",        "case",          "catch",       "char",
      "char8_t",   "char16_t",  "char32_t",  "class",        "compl",         "concept",     "const",
      "consteval", "constexpr", "constinit", "const_cast",   "continue",      "co_await",    "co_return",
      "co_yield",  "decltype",  "default",   "delete",       "do",            "double",      "dynamic_cast",
      "else",      "enum",      "explicit",  "export",       "extern",        "false",       "float",
      "for",       "friend",    "goto",      "if",           "inline",        "int",         "long",
      "mutable",   "namespace", "new",       "noexcept",     "not",           "not_eq",      "nullptr",
      "operator",  "or",        "or_eq",     "private",      "protected",     "public",      "register",
      "reinterpret_cast",       "requires",  "return",       "short",         "signed",      "sizeof",
      "static",    "static_assert",          "static_cast",  "struct",        "switch",      "template",
      "this",      "thread_local",           "throw",        "true",          "try",         "typedef",
      "typeid",    "typename",  "union",     "unsigned",     "using",         "virtual",     "void",
      "volatile",  "wchar_t",   "while",     "xor",          "xor_eq",
  };
  return *keywords;
}

// The accessor name protoc's C++ generator gives a field.
std::string Accessor(const FieldDescriptor* field) {
  std::string name = absl::AsciiStrToLower(field->name());
  if (CppKeywords().count(name) > 0) name += "_";
  return name;
}

std::string CppNamespace(const FileDescriptor* file) {
  return absl::StrReplaceAll(file->package(), {{".", "::"}});
}

// "::pkg::Outer_Inner" for a type of full name "pkg.Outer.Inner".
std::string QualifiedCppName(const std::string& full_name, const FileDescriptor* file) {
  std::string local = full_name;
  if (!file->package().empty()) local.erase(0, file->package().size() + 1);
  std::string out = "::";
  if (!file->package().empty()) absl::StrAppend(&out, CppNamespace(file), "::");
  absl::StrAppend(&out, absl::StrReplaceAll(local, {{".", "_"}}));
  return out;
}

std::string ClassName(const Descriptor* message) {
  std::string local = message->full_name();
  if (!message->file()->package().empty()) local.erase(0, message->file()->package().size() + 1);
  return absl::StrReplaceAll(local, {{".", "_"}});
}

std::string Quoted(const std::string& text) { return absl::StrCat("\"", absl::CEscape(text), "\""); }

std::string_view KindType(Kind kind) {
  switch (kind) {
    case Kind::kId: return orm::kIdColumnType;
    case Kind::kText: return orm::kTextColumnType;
    case Kind::kInt32:
    case Kind::kEnum: return orm::kInt32ColumnType;
    case Kind::kInt64: return orm::kInt64ColumnType;
    case Kind::kFloat: return orm::kFloatColumnType;
    case Kind::kBool: return orm::kBoolColumnType;
    case Kind::kBytes: return orm::kBytesColumnType;
    case Kind::kTime: return orm::kTimeColumnType;
    case Kind::kDuration: return orm::kDurationColumnType;
    case Kind::kStored: return orm::kStoredMessageColumnType;
  }
  return "";
}

std::string MemberType(const FieldPlan& f) {
  switch (f.kind) {
    case Kind::kId: return "::kestrun::ormtype::UUID";
    case Kind::kText:
    case Kind::kBytes: return "std::string";
    case Kind::kInt32:
    case Kind::kEnum: return "int32_t";
    case Kind::kInt64: return "int64_t";
    case Kind::kFloat: return "float";
    case Kind::kBool: return "bool";
    case Kind::kTime: return "std::optional<::kestrun::orm::TimePoint>";
    case Kind::kDuration: return "std::optional<int64_t>";
    case Kind::kStored: return "std::optional<std::string>";
  }
  return "";
}

std::string MemberInit(const FieldPlan& f) {
  switch (f.kind) {
    case Kind::kInt32:
    case Kind::kEnum:
    case Kind::kInt64: return " = 0";
    case Kind::kFloat: return " = 0";
    case Kind::kBool: return " = false";
    default: return "";
  }
}

// The suffix of the runtime's column functions (IdColumn, ReadIdColumn, ...).
std::string_view ColumnFunction(Kind kind) {
  switch (kind) {
    case Kind::kId: return "Id";
    case Kind::kText: return "Text";
    case Kind::kInt32:
    case Kind::kEnum: return "Int32";
    case Kind::kInt64: return "Int64";
    case Kind::kFloat: return "Float";
    case Kind::kBool: return "Bool";
    case Kind::kBytes: return "Bytes";
    case Kind::kTime: return "Time";
    case Kind::kDuration: return "Duration";
    case Kind::kStored: return "Stored";
  }
  return "";
}

// Returns false with `error` set for a field no column can hold; `stored`
// is false for a field that has no column (a repeated scalar or enumeration).
bool KindOf(const FieldDescriptor* field, Kind& kind, bool& stored, std::string* error) {
  stored = true;
  if (field->is_repeated()) {
    if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) {
      stored = false;
      return true;
    }
    *error = absl::StrCat(field->full_name(), ": a repeated message field has no column");
    return false;
  }
  switch (field->type()) {
    case FieldDescriptor::TYPE_STRING: kind = Kind::kText; return true;
    case FieldDescriptor::TYPE_INT32: kind = Kind::kInt32; return true;
    case FieldDescriptor::TYPE_ENUM: kind = Kind::kEnum; return true;
    case FieldDescriptor::TYPE_INT64: kind = Kind::kInt64; return true;
    case FieldDescriptor::TYPE_FLOAT: kind = Kind::kFloat; return true;
    case FieldDescriptor::TYPE_BOOL: kind = Kind::kBool; return true;
    case FieldDescriptor::TYPE_BYTES: kind = Kind::kBytes; return true;
    case FieldDescriptor::TYPE_MESSAGE: {
      const std::string& name = field->message_type()->full_name();
      if (name == "utils.UUID") {
        kind = Kind::kId;
      } else if (name == "google.protobuf.Timestamp") {
        kind = Kind::kTime;
      } else if (name == "google.protobuf.Duration") {
        kind = Kind::kDuration;
      } else {
        kind = Kind::kStored;
      }
      return true;
    }
    default:
      *error = absl::StrCat(field->full_name(), ": no column kind for type ", field->type_name());
      return false;
  }
}

// Refuses every field set in `options` (written `path` in a schema, e.g.
// "(orm.field)") that is not one of `implemented` or on the way to one, and
// fields `options` does not know (from a newer options schema).
bool RefuseUnimplemented(const google::protobuf::Message& options, const std::string& path,
                         const std::set<std::string>& implemented, const std::string& where, std::string* error) {
  const google::protobuf::Reflection* reflection = options.GetReflection();
  if (reflection->GetUnknownFields(options).field_count() > 0) {
    *error = absl::StrCat(where, ": record option ", path, " has a field number this generator does not know (",
                          reflection->GetUnknownFields(options).field(0).number(), ")");
    return false;
  }
  std::vector<const FieldDescriptor*> set;
  reflection->ListFields(options, &set);
  for (const FieldDescriptor* f : set) {
    const std::string option = absl::StrCat(path, ".", f->name());
    if (implemented.count(option) > 0) continue;
    auto next = implemented.lower_bound(option + ".");
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE && !f->is_repeated() && next != implemented.end() &&
        absl::StartsWith(*next, option + ".")) {
      if (!RefuseUnimplemented(reflection->GetMessage(options, f), option, implemented, where, error)) return false;
      continue;
    }
    *error = absl::StrCat(where, ": record option ", option, " is not implemented");
    return false;
  }
  return true;
}

// Applies the field's OrmTag: the type text "<type>[;default:<value>][;index:<name>]",
// the primary key and auto-increment flags.
bool ApplyTag(FieldPlan& f, std::string* error) {
  f.type = std::string(KindType(f.kind));
  if (!f.field->options().HasExtension(::orm::field)) return true;
  const ::orm::OrmTag& tag = f.field->options().GetExtension(::orm::field).tag();
  if (!tag.type().empty()) {
    std::vector<std::string> parts = absl::StrSplit(tag.type(), ';');
    if (!parts[0].empty()) f.type = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) {
      const std::string& part = parts[i];
      if (absl::StartsWith(part, "default:")) {
        f.default_value = part.substr(8);
      } else if (absl::StartsWith(part, "index:")) {
        f.index = part.substr(6);
      } else {
        *error = absl::StrCat(f.field->full_name(), ": unknown column attribute \"", part, "\"");
        return false;
      }
    }
  }
  f.primary_key = tag.primary_key();
  f.auto_increment = tag.auto_increment();
  if (f.auto_increment && f.kind != Kind::kInt32 && f.kind != Kind::kInt64) {
    *error = absl::StrCat(f.field->full_name(), ": auto_increment needs an integer field");
    return false;
  }
  return true;
}

bool PlanRecord(const Descriptor* message, RecordPlan& plan, std::string* error) {
  plan.message = message;
  plan.message_type = QualifiedCppName(message->full_name(), message->file());
  plan.record = ClassName(message) + "ORM";
  plan.qualified_record = QualifiedCppName(message->full_name() + "ORM", message->file());
  plan.table = orm::TableName(message->name());
  if (!RefuseUnimplemented(message->options().GetExtension(::orm::opts), "(orm.opts)", {"(orm.opts).ormable"},
                           message->full_name(), error)) {
    return false;
  }
  // Names the record type declares itself.
  const std::set<std::string> reserved = {"Message", "TableName", "Columns", "ToPB", "ColumnValues", "SetColumnValues"};
  std::set<std::string> members;
  std::set<std::string> columns;
  for (int i = 0; i < message->field_count(); ++i) {
    FieldPlan f;
    f.field = message->field(i);
    bool stored = true;
    if (!KindOf(f.field, f.kind, stored, error)) return false;
    const bool has_options = f.field->options().HasExtension(::orm::field);
    if (!stored) {
      if (has_options) {
        *error = absl::StrCat(f.field->full_name(), ": record option (orm.field) on a field that has no column");
        return false;
      }
      continue;
    }
    if (has_options &&
        !RefuseUnimplemented(f.field->options().GetExtension(::orm::field), "(orm.field)",
                             {"(orm.field).tag.type", "(orm.field).tag.primary_key", "(orm.field).tag.auto_increment"},
                             f.field->full_name(), error)) {
      return false;
    }
    f.member = orm::RecordFieldName(f.field->name());
    f.column = orm::ColumnName(f.member);
    if (reserved.count(f.member) > 0 || !members.insert(f.member).second) {
      *error = absl::StrCat(f.field->full_name(), ": record field name ", f.member, " is taken");
      return false;
    }
    if (!columns.insert(f.column).second) {
      *error = absl::StrCat(f.field->full_name(), ": column name ", f.column, " is taken");
      return false;
    }
    if (!ApplyTag(f, error)) return false;
    f.nullable = !f.primary_key && (f.kind == Kind::kBytes || f.kind == Kind::kTime || f.kind == Kind::kDuration ||
                                    f.kind == Kind::kStored);
    plan.declared.push_back(f);
  }
  plan.members = plan.declared;
  std::sort(plan.members.begin(), plan.members.end(),
            [](const FieldPlan& a, const FieldPlan& b) { return a.member < b.member; });
  return true;
}

void CollectRecords(const Descriptor* message, std::vector<const Descriptor*>& out) {
  if (message->options().HasExtension(::orm::opts) && message->options().GetExtension(::orm::opts).ormable()) {
    out.push_back(message);
  }
  for (int i = 0; i < message->nested_type_count(); ++i) CollectRecords(message->nested_type(i), out);
}

Vars FieldVars(const RecordPlan& r, const FieldPlan& f) {
  return {
      {"record", r.record},
      {"message_type", r.message_type},
      {"member", f.member},
      {"member_type", MemberType(f)},
      {"init", MemberInit(f)},
      {"acc", Accessor(f.field)},
      {"field_name", Quoted(f.field->name())},
      {"column_name", Quoted(f.column)},
      {"type", Quoted(f.type)},
      {"fn", std::string(ColumnFunction(f.kind))},
  };
}

void PrintHeaderRecord(google::protobuf::io::Printer& p, const RecordPlan& r) {
  Vars v = {{"record", r.record}, {"message_type", r.message_type}, {"table", Quoted(r.table)},
            {"message", r.message->name()}};
  p.Print(v, "// A row of table $table$, the record of $message$.\nstruct $record$ {\n");
  p.Indent();
  p.Print(v, "using Message = $message_type$;\n\n");
  for (const FieldPlan& f : r.members) p.Print(FieldVars(r, f), "$member_type$ $member$$init$;\n");
  p.Print(v,
          "\n"
          "static constexpr std::string_view TableName() { return $table$; }\n"
          "// One column per field, in the order of the fields.\n"
          "static ::absl::Span<const ::kestrun::orm::Column> Columns();\n"
          "\n"
          "// Fills `message` from this record. A BeforeToPB error ends the conversion;\n"
          "// an AfterToPB error is returned with the message filled.\n"
          "::absl::Status ToPB(const ::kestrun::orm::Context& ctx, $message_type$& message) const;\n"
          "::absl::StatusOr<$message_type$> ToPB(const ::kestrun::orm::Context& ctx) const;\n"
          "\n"
          "// The column values, one per column; and back from a database row.\n"
          "std::vector<::kestrun::orm::Value> ColumnValues() const;\n"
          "::absl::Status SetColumnValues(::absl::Span<const ::kestrun::orm::Value> values);\n");
  p.Outdent();
  p.Print(v,
          "};\n"
          "\n"
          "// Fills `record` from `message`. A BeforeToORM error ends the conversion;\n"
          "// an AfterToORM error is returned with the record filled.\n"
          "::absl::Status ToORM(const $message_type$& message, const ::kestrun::orm::Context& ctx, $record$& record);\n"
          "::absl::StatusOr<$record$> ToORM(const $message_type$& message, const ::kestrun::orm::Context& ctx);\n"
          "\n");
}

void PrintToORM(google::protobuf::io::Printer& p, const RecordPlan& r) {
  Vars v = {{"record", r.record}, {"message_type", r.message_type}};
  p.Print(v,
          "::absl::Status ToORM(const $message_type$& message, const ::kestrun::orm::Context& ctx, $record$& record) {\n"
          "  record = $record$();\n"
          "  if (::absl::Status st = ::kestrun::orm::RunHook<::kestrun::orm::BeforeToORM<$message_type$>>(ctx, record); "
          "!st.ok()) return st;\n");
  p.Indent();
  for (const FieldPlan& f : r.declared) {
    Vars fv = FieldVars(r, f);
    switch (f.kind) {
      case Kind::kId:
        p.Print(fv,
                "if (::absl::Status st = ::kestrun::orm::IdFromMessage(message.has_$acc$() ? &message.$acc$() : nullptr, "
                "record.$member$); !st.ok()) return st;\n");
        break;
      case Kind::kText:
        p.Print(fv,
                "if (::absl::Status st = ::kestrun::orm::TextFromMessage(message.$acc$(), $field_name$, $type$, "
                "record.$member$); !st.ok()) return st;\n");
        break;
      case Kind::kEnum:
        p.Print(fv, "record.$member$ = static_cast<int32_t>(message.$acc$());\n");
        break;
      case Kind::kTime:
        p.Print(fv, "if (message.has_$acc$()) record.$member$ = ::kestrun::orm::TimeFromMessage(message.$acc$());\n");
        break;
      case Kind::kDuration:
        p.Print(fv, "if (message.has_$acc$()) record.$member$ = ::kestrun::orm::DurationToNanos(message.$acc$());\n");
        break;
      case Kind::kStored:
        p.Print(fv,
                "if (::absl::Status st = ::kestrun::orm::EncodeStored(message.has_$acc$() ? &message.$acc$() : nullptr, "
                "$field_name$, $type$, record.$member$); !st.ok()) return st;\n");
        break;
      default:
        p.Print(fv, "record.$member$ = message.$acc$();\n");
        break;
    }
  }
  p.Outdent();
  p.Print(v,
          "  return ::kestrun::orm::RunHook<::kestrun::orm::AfterToORM<$message_type$>>(ctx, record);\n"
          "}\n"
          "\n"
          "::absl::StatusOr<$record$> ToORM(const $message_type$& message, const ::kestrun::orm::Context& ctx) {\n"
          "  $record$ record;\n"
          "  if (::absl::Status st = ToORM(message, ctx, record); !st.ok()) return st;\n"
          "  return record;\n"
          "}\n"
          "\n");
}

void PrintToPB(google::protobuf::io::Printer& p, const RecordPlan& r) {
  Vars v = {{"record", r.record}, {"message_type", r.message_type}};
  p.Print(v,
          "::absl::Status $record$::ToPB(const ::kestrun::orm::Context& ctx, $message_type$& message) const {\n"
          "  message.Clear();\n"
          "  if (::absl::Status st = ::kestrun::orm::RunHook<::kestrun::orm::BeforeToPB<$record$>>(ctx, message); "
          "!st.ok()) return st;\n");
  p.Indent();
  for (const FieldPlan& f : r.declared) {
    Vars fv = FieldVars(r, f);
    switch (f.kind) {
      case Kind::kId:
        p.Print(fv, "::kestrun::orm::IdToMessage(this->$member$, *message.mutable_$acc$());\n");
        break;
      case Kind::kEnum:
        fv["enum_type"] = QualifiedCppName(f.field->enum_type()->full_name(), f.field->enum_type()->file());
        p.Print(fv, "message.set_$acc$(static_cast<$enum_type$>(this->$member$));\n");
        break;
      case Kind::kTime:
        p.Print(fv,
                "if (this->$member$.has_value()) ::kestrun::orm::TimeToMessage(*this->$member$, "
                "*message.mutable_$acc$());\n");
        break;
      case Kind::kDuration:
        p.Print(fv,
                "if (this->$member$.has_value()) ::kestrun::orm::NanosToDuration(*this->$member$, "
                "*message.mutable_$acc$());\n");
        break;
      case Kind::kStored:
        p.Print(fv,
                "if (::absl::Status st = ::kestrun::orm::DecodeStored(this->$member$, $field_name$, "
                "*message.mutable_$acc$()); !st.ok()) return st;\n");
        break;
      default:
        p.Print(fv, "message.set_$acc$(this->$member$);\n");
        break;
    }
  }
  p.Outdent();
  p.Print(v,
          "  return ::kestrun::orm::RunHook<::kestrun::orm::AfterToPB<$record$>>(ctx, message);\n"
          "}\n"
          "\n"
          "::absl::StatusOr<$message_type$> $record$::ToPB(const ::kestrun::orm::Context& ctx) const {\n"
          "  $message_type$ message;\n"
          "  if (::absl::Status st = ToPB(ctx, message); !st.ok()) return st;\n"
          "  return message;\n"
          "}\n"
          "\n");
}

void PrintColumns(google::protobuf::io::Printer& p, const RecordPlan& r) {
  Vars v = {{"record", r.record}, {"count", absl::StrCat(r.members.size())}};
  if (r.members.empty()) {
    p.Print(v, "::absl::Span<const ::kestrun::orm::Column> $record$::Columns() { return {}; }\n\n");
  } else {
    p.Print(v, "::absl::Span<const ::kestrun::orm::Column> $record$::Columns() {\n"
               "  static constexpr ::kestrun::orm::Column kColumns[] = {\n");
    p.Indent();
    p.Indent();
    for (const FieldPlan& f : r.members) {
      Vars fv = FieldVars(r, f);
      fv["member_name"] = Quoted(f.member);
      fv["default"] = Quoted(f.default_value);
      fv["index"] = Quoted(f.index);
      fv["pk"] = f.primary_key ? "true" : "false";
      fv["ai"] = f.auto_increment ? "true" : "false";
      fv["nullable"] = f.nullable ? "true" : "false";
      p.Print(fv, "{$member_name$, $column_name$, $type$, $default$, $index$, $pk$, $ai$, $nullable$},\n");
    }
    p.Outdent();
    p.Outdent();
    p.Print(v, "  };\n  return kColumns;\n}\n\n");
  }

  p.Print(v, "std::vector<::kestrun::orm::Value> $record$::ColumnValues() const {\n"
             "  std::vector<::kestrun::orm::Value> values;\n"
             "  values.reserve($count$);\n");
  for (const FieldPlan& f : r.members) {
    p.Print(FieldVars(r, f), "  values.push_back(::kestrun::orm::$fn$Column(this->$member$));\n");
  }
  p.Print(v, "  return values;\n}\n\n");

  p.Print(v, "::absl::Status $record$::SetColumnValues(::absl::Span<const ::kestrun::orm::Value> values) {\n"
             "  if (values.size() != $count$) return ::kestrun::orm::ColumnCountError(\"$record$\", $count$, "
             "values.size());\n");
  for (size_t i = 0; i < r.members.size(); ++i) {
    Vars fv = FieldVars(r, r.members[i]);
    fv["i"] = absl::StrCat(i);
    p.Print(fv, "  if (::absl::Status st = ::kestrun::orm::Read$fn$Column(values[$i$], $column_name$, this->$member$); "
                "!st.ok()) return st;\n");
  }
  p.Print(v, "  return ::absl::OkStatus();\n}\n\n");
}

// `stem` upper-cased with every byte but letters and digits as '_', for
// macro names.
std::string MacroStem(const std::string& stem) {
  std::string out;
  for (char c : stem) out += absl::ascii_isalnum(static_cast<unsigned char>(c)) ? absl::ascii_toupper(c) : '_';
  return out;
}

// The list of the file's records, X(record, message) each, in declaration order.
void PrintRecordList(google::protobuf::io::Printer& p, const std::string& macro, const std::vector<RecordPlan>& records) {
  p.Print({{"macro", macro}}, "#define $macro$(X)");
  for (const RecordPlan& r : records) {
    p.Print({{"record", r.qualified_record}, {"message_type", r.message_type}}, " \\\n  X($record$, $message_type$)");
  }
  p.Print("\n\n");
}

}  // namespace

bool OrmGenerator::Generate(const FileDescriptor* file, const std::string& parameter,
                            google::protobuf::compiler::GeneratorContext* context, std::string* error) const {
  std::vector<std::string> hooks;
  for (absl::string_view param : absl::StrSplit(parameter, ',', absl::SkipEmpty())) {
    if (absl::StartsWith(param, "hooks=")) {
      hooks.emplace_back(param.substr(6));
    } else {
      *error = absl::StrCat("unknown parameter \"", param, "\"");
      return false;
    }
  }

  std::vector<const Descriptor*> messages;
  for (int i = 0; i < file->message_type_count(); ++i) CollectRecords(file->message_type(i), messages);
  std::vector<RecordPlan> records(messages.size());
  for (size_t i = 0; i < messages.size(); ++i) {
    if (!PlanRecord(messages[i], records[i], error)) return false;
  }

  std::string stem = file->name();
  if (absl::EndsWith(stem, ".proto")) stem.resize(stem.size() - 6);
  const std::string ns = CppNamespace(file);
  const Vars v = {{"file", file->name()},
                  {"stem", stem},
                  {"guard", "KESTRUN_GEN_" + MacroStem(stem) + "_ORM_H_"},
                  {"records", "KESTRUN_ORM_RECORDS_" + MacroStem(stem)},
                  {"ns", ns}};

  {
    std::unique_ptr<google::protobuf::io::ZeroCopyOutputStream> out(context->Open(stem + ".orm.h"));
    google::protobuf::io::Printer p(out.get(), '$');
    p.Print(v,
            "// Generated by protoc-gen-kestrun-orm from $file$. Do not edit.\n"
            "//\n"
            "// The records of this file, in declaration order:\n"
            "//   $records$(X)\n"
            "// (defined after the records) applies X(record type, message type), both\n"
            "// fully qualified, to each; it is empty for a file without records. Each\n"
            "// record names its message type as <record>::Message.\n"
            "#ifndef $guard$\n"
            "#define $guard$\n"
            "\n"
            "#include <cstdint>\n"
            "#include <optional>\n"
            "#include <string>\n"
            "#include <string_view>\n"
            "#include <vector>\n"
            "\n"
            "#include \"absl/status/status.h\"\n"
            "#include \"absl/status/statusor.h\"\n"
            "#include \"absl/types/span.h\"\n"
            "#include \"orm/query.h\"\n"
            "#include \"orm/record.h\"\n"
            "#include \"robot_libs/ormtype/uuid.h\"\n"
            "#include \"$stem$.pb.h\"\n"
            "\n");
    if (!ns.empty()) p.Print(v, "namespace $ns$ {\n\n");
    for (const RecordPlan& r : records) PrintHeaderRecord(p, r);
    if (!ns.empty()) p.Print(v, "}  // namespace $ns$\n\n");
    PrintRecordList(p, v.at("records"), records);
    for (const std::string& h : hooks) p.Print({{"h", h}}, "#include \"$h$\"\n");
    if (!hooks.empty()) p.Print("\n");
    p.Print(v, "#endif  // $guard$\n");
    if (p.failed()) {
      *error = "cannot write " + stem + ".orm.h";
      return false;
    }
  }
  {
    std::unique_ptr<google::protobuf::io::ZeroCopyOutputStream> out(context->Open(stem + ".orm.cc"));
    google::protobuf::io::Printer p(out.get(), '$');
    p.Print(v,
            "// Generated by protoc-gen-kestrun-orm from $file$. Do not edit.\n"
            "#include \"$stem$.orm.h\"\n"
            "\n");
    if (!ns.empty()) p.Print(v, "namespace $ns$ {\n\n");
    for (const RecordPlan& r : records) {
      PrintColumns(p, r);
      PrintToORM(p, r);
      PrintToPB(p, r);
    }
    if (!ns.empty()) p.Print(v, "}  // namespace $ns$\n");
    if (p.failed()) {
      *error = "cannot write " + stem + ".orm.cc";
      return false;
    }
  }
  return true;
}

}  // namespace kestrun::ormgen
