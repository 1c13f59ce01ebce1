// Printing a planned file's records: <stem>.orm.h and <stem>.orm.cc.
#ifndef KESTRUN_CODEGEN_ORMGEN_EMIT_H_
#define KESTRUN_CODEGEN_ORMGEN_EMIT_H_

#include <string>
#include <vector>

#include "codegen/ormgen/plan.h"
#include "google/protobuf/io/printer.h"

namespace kestrun::ormgen {

// The header: the record types, the declarations of their conversions and
// the file's list of records; `hooks` are included at its end.
void EmitHeader(const FileModel& file, const std::vector<std::string>& hooks, google::protobuf::io::Printer& p);

// The source: column metadata, column values and the conversions.
void EmitSource(const FileModel& file, google::protobuf::io::Printer& p);

}  // namespace kestrun::ormgen

#endif  // KESTRUN_CODEGEN_ORMGEN_EMIT_H_
