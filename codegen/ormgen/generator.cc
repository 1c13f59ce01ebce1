/*
 * Adapts protoc's plugin interface to the planner and the emitter. Generate runs GenerateFile,
 * which parses the parameter into hooks headers, plans the file, then writes the header and after
 * it the source, each through its own Printer. Any failing status becomes protoc's error text. A
 * bad parameter or a refused schema stops before any output file is opened.
 */
#include "codegen/ormgen/generator.h"

#include <memory>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/str_cat.h"
#include "codegen/ormgen/emit.h"
#include "codegen/ormgen/plan.h"
#include "google/protobuf/io/printer.h"
#include "google/protobuf/io/zero_copy_stream.h"
#include "robot_libs/base/status_macros.h"

namespace kestrun::ormgen {
namespace {

// The hooks headers of the parameter: "hooks=<header>", comma-separated.
absl::StatusOr<std::vector<std::string>> ParseHooks(const std::string& parameter) {
  std::vector<std::pair<std::string, std::string>> options;
  // Splits the comma-separated parameter into key/value pairs. Any key other than hooks, or a
  // hooks entry with no value, fails the whole run.
  google::protobuf::compiler::ParseGeneratorParameter(parameter, &options);
  std::vector<std::string> hooks;
  for (auto& [key, value] : options) {
    if (key != "hooks") return absl::InvalidArgumentError(absl::StrCat("unknown parameter \"", key, "\""));
    if (value.empty()) return absl::InvalidArgumentError("parameter hooks needs a header");
    hooks.push_back(std::move(value));
  }
  return hooks;
}

// Opens `name` in `context` and prints it with `emit`.
template <typename Emit>
absl::Status WriteFile(google::protobuf::compiler::GeneratorContext* context, const std::string& name, Emit emit) {
  std::unique_ptr<google::protobuf::io::ZeroCopyOutputStream> out(context->Open(name));
  google::protobuf::io::Printer p(out.get(), '$');
  emit(p);
  // The Printer records write failures instead of returning them, so the check comes after all
  // printing is done.
  if (p.failed()) return absl::InternalError("cannot write " + name);
  return absl::OkStatus();
}

absl::Status GenerateFile(const google::protobuf::FileDescriptor* file, const std::string& parameter,
                          google::protobuf::compiler::GeneratorContext* context) {
  KESTRUN_ASSIGN_OR_RETURN(const std::vector<std::string> hooks, ParseHooks(parameter));
  KESTRUN_ASSIGN_OR_RETURN(const FileModel model, PlanFile(file));
  KESTRUN_RETURN_IF_ERROR(WriteFile(context, model.stem + ".orm.h",
                                    [&](google::protobuf::io::Printer& p) { EmitHeader(model, hooks, p); }));
  // The source is written only after the header succeeded.
  return WriteFile(context, model.stem + ".orm.cc", [&](google::protobuf::io::Printer& p) { EmitSource(model, p); });
}

}  // namespace

bool OrmGenerator::Generate(const google::protobuf::FileDescriptor* file, const std::string& parameter,
                            google::protobuf::compiler::GeneratorContext* context, std::string* error) const {
  absl::Status st = GenerateFile(file, parameter, context);
  // protoc reads the false return, together with this message, as the failure of this file.
  if (!st.ok()) *error = std::string(st.message());
  return st.ok();
}

}  // namespace kestrun::ormgen
