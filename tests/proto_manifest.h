// Canonical text form of compiled schema descriptors, one entity per line, so
// that a schema can be compared with a committed manifest of its definitions.
#pragma once

#include <google/protobuf/descriptor.h>

#include <string>

namespace kestrun::tests {

// The file block: syntax, package, imports, options, then messages (fields,
// nested enums, nested messages), enums and services with their methods.
// Ends with one empty line.
std::string DescribeFile(const ::google::protobuf::FileDescriptor& file);

}  // namespace kestrun::tests
