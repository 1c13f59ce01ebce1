// The compiled schema descriptors against the committed manifests of their
// definitions (tests/data/proto_manifest/*.manifest). Each manifest names its
// files with "file" lines; the canonical text of those files, in the
// manifest's order, must equal the manifest. A swapped field number, a changed
// label, a lost import or option shows as the first differing line.
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "proto_manifest.h"
#include "robot_libs/base/file.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<fs::path> Manifests() {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(KESTRUN_PROTO_MANIFEST_DIR)) {
    if (entry.path().extension() == ".manifest") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(ProtoManifest, CompiledSchemasMatchTheirManifests) {
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  for (const fs::path& path : Manifests()) {
    SCOPED_TRACE(path.filename().string());
    const absl::StatusOr<std::string> read = kestrun::base::ReadWholeFile(path.string());
    ASSERT_TRUE(read.ok()) << read.status();
    const std::string& expected = *read;

    std::string actual;
    for (const std::string& line : Lines(expected)) {
      if (line.rfind("file ", 0) != 0) continue;
      const std::string name = line.substr(5);
      const google::protobuf::FileDescriptor* file = pool->FindFileByName(name);
      if (file == nullptr) {
        ADD_FAILURE() << name << " is not in the registry";
        continue;
      }
      actual += kestrun::tests::DescribeFile(*file);
    }
    if (actual == expected) continue;

    // Keep the whole actual text beside the build for a diff, and name the first difference.
    const fs::path dump = fs::path(KESTRUN_PROTO_MANIFEST_OUT) / (path.filename().string() + ".actual");
    std::ofstream(dump) << actual;
    const std::vector<std::string> want = Lines(expected), got = Lines(actual);
    size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    ADD_FAILURE() << "first difference at line " << i + 1 << "\n  manifest: "
                  << (i < want.size() ? want[i] : "<end>") << "\n  compiled: " << (i < got.size() ? got[i] : "<end>")
                  << "\n(whole compiled text: " << dump.string() << ")";
  }
}

// The form itself, on a schema of the shared toolkit whose shape is settled.
TEST(ProtoManifest, DescribesFieldsOptionsAndServices) {
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  const google::protobuf::FileDescriptor* file = pool->FindFileByName("utils/service_version.proto");
  ASSERT_NE(file, nullptr);
  const std::string text = kestrun::tests::DescribeFile(*file);
  EXPECT_EQ(text.rfind("file utils/service_version.proto\n  syntax proto3\n  package utils\n", 0), 0u) << text;
  EXPECT_NE(text.find("  import google/protobuf/descriptor.proto\n"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}

}  // namespace
