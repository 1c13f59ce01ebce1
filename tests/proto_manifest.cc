/*
 * Renders a compiled protobuf file descriptor as indented, line-oriented text. It writes one
 * header line for each file, message, enum and service, and one line for each field, enum value
 * and method. Each nested block sits two spaces deeper than its parent. DescribeFile walks the
 * file's top-level definitions in declaration order, and AppendMessage recurses into nested enums
 * and messages. Every printer routes options through OptionsText, so they appear either as an
 * "option" line under a block or as an " options=" suffix on an item line. The text depends only
 * on the descriptor, so equal schemas produce identical text.
 */
#include "proto_manifest.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>

#include <string>

namespace kestrun::tests {
namespace {

namespace gp = ::google::protobuf;

// Options in protobuf's single-line text form, trailing blanks removed; empty
// when nothing is set.
std::string OptionsText(const gp::Message& options) {
  std::string text;
  gp::TextFormat::Printer printer;
  printer.SetSingleLineMode(true);
  // An options message with no field set prints as an empty string, which the Append helpers use
  // to decide to emit nothing.
  printer.PrintToString(options, &text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void AppendOptionLine(const gp::Message& options, const std::string& indent, std::string& out) {
  const std::string text = OptionsText(options);
  if (!text.empty()) out += indent + "option " + text + "\n";
}

void AppendOptionSuffix(const gp::Message& options, std::string& out) {
  const std::string text = OptionsText(options);
  if (!text.empty()) out += " options=" + text;
}

std::string TypeName(const gp::FieldDescriptor& field) {
  // Message, group and enum fields report their fully qualified type, such as
  // "google.protobuf.Timestamp"; scalar fields fall back to the short type name such as "int32" or
  // "string".
  switch (field.type()) {
    case gp::FieldDescriptor::TYPE_MESSAGE:
    case gp::FieldDescriptor::TYPE_GROUP:
      return field.message_type()->full_name();
    case gp::FieldDescriptor::TYPE_ENUM:
      return field.enum_type()->full_name();
    default:
      return field.type_name();
  }
}

std::string FieldLine(const gp::FieldDescriptor& field) {
  std::string line = "field " + field.name() + " " + std::to_string(field.number());
  // Map fields are described by key and value types, for example " map<string, int64>", with no
  // label, because their entry message is not printed on its own.
  if (field.is_map()) {
    const gp::Descriptor& entry = *field.message_type();
    line += " map<" + TypeName(*entry.map_key()) + ", " + TypeName(*entry.map_value()) + ">";
  } else {
    // Labels are checked as required, then repeated, then an explicit optional keyword; plain
    // singular fields get no label, so adding or dropping the keyword changes the line.
    if (field.is_required()) {
      line += " required";
    } else if (field.is_repeated()) {
      line += " repeated";
    } else if (field.has_optional_keyword()) {
      line += " optional";
    }
    line += " " + TypeName(field);
  }
  // real_containing_oneof leaves out the synthetic oneof behind a proto3 optional field, so only
  // declared oneofs are named.
  if (const gp::OneofDescriptor* oneof = field.real_containing_oneof()) line += " oneof=" + oneof->name();
  // json= appears only when the schema sets json_name itself, not for the derived default.
  if (field.has_json_name()) line += " json=" + field.json_name();
  AppendOptionSuffix(field.options(), line);
  return line;
}

void AppendEnum(const gp::EnumDescriptor& type, const std::string& indent, std::string& out) {
  out += indent + "enum " + type.full_name() + "\n";
  AppendOptionLine(type.options(), indent + "  ", out);
  for (int i = 0; i < type.value_count(); ++i) {
    const gp::EnumValueDescriptor& value = *type.value(i);
    std::string line = indent + "  value " + value.name() + " " + std::to_string(value.number());
    AppendOptionSuffix(value.options(), line);
    out += line + "\n";
  }
}

void AppendMessage(const gp::Descriptor& type, const std::string& indent, std::string& out) {
  out += indent + "message " + type.full_name() + "\n";
  const std::string inner = indent + "  ";
  AppendOptionLine(type.options(), inner, out);
  for (int i = 0; i < type.field_count(); ++i) out += inner + FieldLine(*type.field(i)) + "\n";
  for (int i = 0; i < type.enum_type_count(); ++i) AppendEnum(*type.enum_type(i), inner, out);
  for (int i = 0; i < type.nested_type_count(); ++i) {
    // Map entry types are already covered by the map<...> text of their fields, so listing them
    // again would duplicate them.
    if (type.nested_type(i)->options().map_entry()) continue;
    AppendMessage(*type.nested_type(i), inner, out);
  }
}

void AppendService(const gp::ServiceDescriptor& service, const std::string& indent, std::string& out) {
  out += indent + "service " + service.full_name() + "\n";
  AppendOptionLine(service.options(), indent + "  ", out);
  for (int i = 0; i < service.method_count(); ++i) {
    const gp::MethodDescriptor& method = *service.method(i);
    std::string line = indent + "  method " + method.name() + " " + method.input_type()->full_name() + " " +
                       method.output_type()->full_name();
    // Unary methods get no stream suffix.
    if (method.client_streaming() && method.server_streaming()) {
      line += " stream=bidi";
    } else if (method.client_streaming()) {
      line += " stream=client";
    } else if (method.server_streaming()) {
      line += " stream=server";
    }
    AppendOptionSuffix(method.options(), line);
    out += line + "\n";
  }
}

}  // namespace

std::string DescribeFile(const gp::FileDescriptor& file) {
  std::string out = "file " + file.name() + "\n";
  // Any syntax other than proto3 is written as proto2.
  out += std::string("  syntax ") + (file.syntax() == gp::FileDescriptor::SYNTAX_PROTO3 ? "proto3" : "proto2") + "\n";
  out += "  package " + file.package() + "\n";
  for (int i = 0; i < file.dependency_count(); ++i) {
    out += "  import " + file.dependency(i)->name();
    // An import is marked public when the same descriptor also appears among the public
    // dependencies; the pointers are compared directly.
    for (int p = 0; p < file.public_dependency_count(); ++p) {
      if (file.public_dependency(p) == file.dependency(i)) out += " public";
    }
    out += "\n";
  }
  AppendOptionLine(file.options(), "  ", out);
  for (int i = 0; i < file.message_type_count(); ++i) AppendMessage(*file.message_type(i), "  ", out);
  for (int i = 0; i < file.enum_type_count(); ++i) AppendEnum(*file.enum_type(i), "  ", out);
  for (int i = 0; i < file.service_count(); ++i) AppendService(*file.service(i), "  ", out);
  for (int i = 0; i < file.extension_count(); ++i) {
    const gp::FieldDescriptor& ext = *file.extension(i);
    // Each file-scope extension line starts with the message it extends, followed by the usual
    // field text.
    out += "  extend " + ext.containing_type()->full_name() + " " + FieldLine(ext) + "\n";
  }
  // The trailing empty line keeps file blocks apart when several are concatenated into one
  // manifest.
  out += "\n";
  return out;
}

}  // namespace kestrun::tests
