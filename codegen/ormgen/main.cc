/*
 * Runs the ORM generator as a protoc plugin, which talks to protoc over standard input and output.
 */
#include "codegen/ormgen/generator.h"
#include "google/protobuf/compiler/plugin.h"

int main(int argc, char* argv[]) {
  kestrun::ormgen::OrmGenerator generator;
  return google::protobuf::compiler::PluginMain(argc, argv, &generator);
}
