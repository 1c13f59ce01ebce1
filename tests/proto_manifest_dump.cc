// Prints the canonical form of the named schema files from the registry of a
// binary that links the whole catalogue: for reading a manifest mismatch.
#include <google/protobuf/descriptor.h>

#include <cstdio>
#include <iostream>

#include "proto_manifest.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <file.proto>...\n", argv[0]);
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const auto* file = google::protobuf::DescriptorPool::generated_pool()->FindFileByName(argv[i]);
    if (file == nullptr) {
      std::fprintf(stderr, "%s: not in the registry\n", argv[i]);
      status = 1;
      continue;
    }
    std::cout << kestrun::tests::DescribeFile(*file);
  }
  return status;
}
