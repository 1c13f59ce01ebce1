// protoc-gen-kestrun-orm: for every message of a schema file that carries
// `option (orm.opts) = { ormable: true }`, a database record <E>ORM with its
// column metadata and its conversions to and from the message, written to
// <stem>.orm.h and <stem>.orm.cc. The header also defines
// KESTRUN_ORM_RECORDS_<STEM>(X) (<STEM>: the stem upper-cased, every byte but
// letters and digits as '_'), which applies X(record type, message type) to
// the file's records in declaration order, for code over all of a file's
// records such as typed test suites. A schema no record can be made of, or
// a record option this generator does not implement, is refused with an
// error naming the message or field.
//
// The work is split as in protoc's own generators: plan.h turns descriptors
// into a model of the records (every refusal happens there), field_kinds.h
// holds the one table of field kinds, emit.h prints the model; this class
// only adapts protoc's interface.
//
// Parameter: "hooks=<header>" (may be repeated, comma-separated): a header
// with conversion hook specialisations, included at the end of the generated
// header so that every user of a record sees the same hooks.
#ifndef KESTRUN_CODEGEN_ORMGEN_GENERATOR_H_
#define KESTRUN_CODEGEN_ORMGEN_GENERATOR_H_

#include <string>

#include "google/protobuf/compiler/code_generator.h"

namespace kestrun::ormgen {

class OrmGenerator : public google::protobuf::compiler::CodeGenerator {
 public:
  bool Generate(const google::protobuf::FileDescriptor* file, const std::string& parameter,
                google::protobuf::compiler::GeneratorContext* context, std::string* error) const override;
  uint64_t GetSupportedFeatures() const override { return FEATURE_PROTO3_OPTIONAL; }
};

}  // namespace kestrun::ormgen

#endif  // KESTRUN_CODEGEN_ORMGEN_GENERATOR_H_
