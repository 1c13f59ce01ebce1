#include "codegen/ormgen/emit.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"

namespace kestrun::ormgen {
namespace {

using google::protobuf::io::Printer;
using Vars = std::map<std::string, std::string>;

std::string Quoted(const std::string& text) { return absl::StrCat("\"", absl::CEscape(text), "\""); }

Vars RecordVars(const RecordModel& r) {
  return {{"record", r.record}, {"message_type", r.message_type}, {"message", r.message},
          {"table", Quoted(r.table)}, {"count", absl::StrCat(r.fields.size())}};
}

Vars FieldVars(const FieldModel& f) {
  return {
      {"member", f.member},
      {"member_type", std::string(f.kind->member_type)},
      {"init", std::string(f.kind->initialiser)},
      {"acc", f.accessor},
      {"field_name", Quoted(f.name)},
      {"member_name", Quoted(f.member)},
      {"column_name", Quoted(f.column)},
      {"type", Quoted(f.type)},
      {"default", Quoted(f.default_value)},
      {"index", Quoted(f.index)},
      {"pk", f.primary_key ? "true" : "false"},
      {"ai", f.auto_increment ? "true" : "false"},
      {"nullable", f.nullable ? "true" : "false"},
      {"runtime", std::string(f.kind->runtime)},
      {"enum_type", f.enum_type},
  };
}

// A piece of a record's code: `head`, then one statement per field, then
// `tail`. The statement is the field kind's `kind_statement` when set, else
// `statement`; fields come in byte order of their names (the columns' order)
// or in the message's declaration order. Statements are printed one level
// deeper than head and tail. Variables: those of RecordVars in head and tail,
// those of FieldVars and $i$ (the column's index) in statements.
struct RecordTemplate {
  const char* head;
  std::string_view FieldKind::*kind_statement;
  const char* statement;
  bool declaration_order;
  const char* tail;
};

constexpr RecordTemplate kRecordStruct = {
    "// A row of table $table$, the record of $message$.\n"
    "struct $record$ {\n"
    "  using Message = $message_type$;\n"
    "\n",
    nullptr,
    "$member_type$ $member$$init$;\n",
    false,
    "\n"
    "  static constexpr std::string_view TableName() { return $table$; }\n"
    "  // One column per field, in the order of the fields.\n"
    "  static ::absl::Span<const ::kestrun::orm::Column> Columns();\n"
    "\n"
    "  // Fills `message` from this record. A BeforeToPB error ends the conversion;\n"
    "  // an AfterToPB error is returned with the message filled.\n"
    "  ::absl::Status ToPB(const ::kestrun::orm::Context& ctx, $message_type$& message) const;\n"
    "  ::absl::StatusOr<$message_type$> ToPB(const ::kestrun::orm::Context& ctx) const;\n"
    "\n"
    "  // The column values, one per column; and back from a database row.\n"
    "  std::vector<::kestrun::orm::Value> ColumnValues() const;\n"
    "  ::absl::Status SetColumnValues(::absl::Span<const ::kestrun::orm::Value> values);\n"
    "};\n"
    "\n"
    "// Fills `record` from `message`. A BeforeToORM error ends the conversion;\n"
    "// an AfterToORM error is returned with the record filled.\n"
    "::absl::Status ToORM(const $message_type$& message, const ::kestrun::orm::Context& ctx, $record$& record);\n"
    "::absl::StatusOr<$record$> ToORM(const $message_type$& message, const ::kestrun::orm::Context& ctx);\n"
    "\n",
};

// A record without fields has no column array: C++ has no empty arrays.
constexpr RecordTemplate kNoColumns = {
    "::absl::Span<const ::kestrun::orm::Column> $record$::Columns() { return {}; }\n\n", nullptr, "", false, ""};

constexpr RecordTemplate kColumns = {
    "::absl::Span<const ::kestrun::orm::Column> $record$::Columns() {\n"
    "  static constexpr ::kestrun::orm::Column kColumns[] = {\n",
    nullptr,
    "  {$member_name$, $column_name$, $type$, $default$, $index$, $pk$, $ai$, $nullable$},\n",
    false,
    "  };\n"
    "  return kColumns;\n"
    "}\n"
    "\n",
};

constexpr RecordTemplate kColumnValues = {
    "std::vector<::kestrun::orm::Value> $record$::ColumnValues() const {\n"
    "  std::vector<::kestrun::orm::Value> values;\n"
    "  values.reserve($count$);\n",
    nullptr,
    "values.push_back(::kestrun::orm::$runtime$Column(this->$member$));\n",
    false,
    "  return values;\n"
    "}\n"
    "\n",
};

constexpr RecordTemplate kSetColumnValues = {
    "::absl::Status $record$::SetColumnValues(::absl::Span<const ::kestrun::orm::Value> values) {\n"
    "  if (values.size() != $count$) return ::kestrun::orm::ColumnCountError(\"$record$\", $count$, values.size());\n",
    nullptr,
    "KESTRUN_RETURN_IF_ERROR(::kestrun::orm::Read$runtime$Column(values[$i$], $column_name$, this->$member$));\n",
    false,
    "  return ::absl::OkStatus();\n"
    "}\n"
    "\n",
};

constexpr RecordTemplate kToRecord = {
    "::absl::Status ToORM(const $message_type$& message, const ::kestrun::orm::Context& ctx, $record$& record) {\n"
    "  record = $record$();\n"
    "  KESTRUN_RETURN_IF_ERROR(::kestrun::orm::RunHook<::kestrun::orm::BeforeToORM<$message_type$>>(ctx, record));\n",
    &FieldKind::to_record,
    nullptr,
    true,
    "  return ::kestrun::orm::RunHook<::kestrun::orm::AfterToORM<$message_type$>>(ctx, record);\n"
    "}\n"
    "\n"
    "::absl::StatusOr<$record$> ToORM(const $message_type$& message, const ::kestrun::orm::Context& ctx) {\n"
    "  $record$ record;\n"
    "  KESTRUN_RETURN_IF_ERROR(ToORM(message, ctx, record));\n"
    "  return record;\n"
    "}\n"
    "\n",
};

constexpr RecordTemplate kToMessage = {
    "::absl::Status $record$::ToPB(const ::kestrun::orm::Context& ctx, $message_type$& message) const {\n"
    "  message.Clear();\n"
    "  KESTRUN_RETURN_IF_ERROR(::kestrun::orm::RunHook<::kestrun::orm::BeforeToPB<$record$>>(ctx, message));\n",
    &FieldKind::to_message,
    nullptr,
    true,
    "  return ::kestrun::orm::RunHook<::kestrun::orm::AfterToPB<$record$>>(ctx, message);\n"
    "}\n"
    "\n"
    "::absl::StatusOr<$message_type$> $record$::ToPB(const ::kestrun::orm::Context& ctx) const {\n"
    "  $message_type$ message;\n"
    "  KESTRUN_RETURN_IF_ERROR(ToPB(ctx, message));\n"
    "  return message;\n"
    "}\n"
    "\n",
};

void PrintRecord(Printer& p, const RecordModel& r, const RecordTemplate& t) {
  const Vars v = RecordVars(r);
  p.Print(v, t.head);
  p.Indent();
  for (size_t n = 0; n < r.fields.size(); ++n) {
    const size_t i = t.declaration_order ? r.declaration_order[n] : n;
    const FieldModel& f = r.fields[i];
    Vars fv = FieldVars(f);
    fv["i"] = absl::StrCat(i);
    p.Print(fv, t.kind_statement != nullptr ? std::string(f.kind->*t.kind_statement).c_str() : t.statement);
  }
  p.Outdent();
  p.Print(v, t.tail);
}

Vars FileVars(const FileModel& file) {
  return {{"file", file.proto},
          {"stem", file.stem},
          {"guard", file.header_guard},
          {"records", file.records_macro},
          {"ns", file.cpp_namespace}};
}

void OpenNamespace(Printer& p, const FileModel& file) {
  if (!file.cpp_namespace.empty()) p.Print(FileVars(file), "namespace $ns$ {\n\n");
}

void CloseNamespace(Printer& p, const FileModel& file, const char* after) {
  if (!file.cpp_namespace.empty()) p.Print(FileVars(file), absl::StrCat("}  // namespace $ns$\n", after).c_str());
}

}  // namespace

void EmitHeader(const FileModel& file, const std::vector<std::string>& hooks, Printer& p) {
  const Vars v = FileVars(file);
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
  OpenNamespace(p, file);
  for (const RecordModel& r : file.records) PrintRecord(p, r, kRecordStruct);
  CloseNamespace(p, file, "\n");
  p.Print(v, "#define $records$(X)");
  for (const RecordModel& r : file.records) {
    p.Print({{"record", r.qualified_record}, {"message_type", r.message_type}}, " \\\n  X($record$, $message_type$)");
  }
  p.Print("\n\n");
  for (const std::string& h : hooks) p.Print({{"h", h}}, "#include \"$h$\"\n");
  if (!hooks.empty()) p.Print("\n");
  p.Print(v, "#endif  // $guard$\n");
}

void EmitSource(const FileModel& file, Printer& p) {
  p.Print(FileVars(file),
          "// Generated by protoc-gen-kestrun-orm from $file$. Do not edit.\n"
          "#include \"$stem$.orm.h\"\n"
          "\n"
          "#include \"robot_libs/base/status_macros.h\"\n"
          "\n");
  OpenNamespace(p, file);
  for (const RecordModel& r : file.records) {
    for (const RecordTemplate* t : {r.fields.empty() ? &kNoColumns : &kColumns, &kColumnValues, &kSetColumnValues,
                                    &kToRecord, &kToMessage}) {
      PrintRecord(p, r, *t);
    }
  }
  CloseNamespace(p, file, "");
}

}  // namespace kestrun::ormgen
