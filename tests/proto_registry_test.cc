// Every schema file that the project builds registers itself in the
// process-wide registry at start-up, without any code referring to it.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The included list holds one string literal per schema file, and each path is looked up by
// exactly that name in the generated pool.
constexpr const char* kSchemaFiles[] = {
#include "kestrun_proto_files.inc"
};

// Checks one file and, recursively, every message type it declares.
void ExpectGeneratedTypes(const google::protobuf::Descriptor* type) {
  SCOPED_TRACE(type->full_name());
  // A null prototype means the pool knows the type but no generated class is registered for it.
  EXPECT_NE(google::protobuf::MessageFactory::generated_factory()->GetPrototype(type), nullptr);
  for (int i = 0; i < type->nested_type_count(); ++i) {
    // Map entry types are synthesized from map fields rather than declared, so they are skipped.
    if (type->nested_type(i)->options().map_entry()) continue;
    ExpectGeneratedTypes(type->nested_type(i));
  }
}

TEST(ProtoRegistry, EverySchemaFileIsRegistered) {
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  // An empty list would let the loop below pass without checking anything.
  ASSERT_GT(std::size(kSchemaFiles), 0u);
  for (const char* path : kSchemaFiles) {
    SCOPED_TRACE(path);
    const google::protobuf::FileDescriptor* file = pool->FindFileByName(path);
    // A missing file stops the whole test here, since it is an assertion.
    ASSERT_NE(file, nullptr) << path << " is not in the registry";
    for (int i = 0; i < file->message_type_count(); ++i) ExpectGeneratedTypes(file->message_type(i));
  }
}

TEST(ProtoRegistry, ListHoldsTheSharedSchemas) {
  const std::vector<std::string> files(std::begin(kSchemaFiles), std::end(kSchemaFiles));
  for (const char* want : {"utils/uuid.proto", "utils/address.proto", "utils/service_version.proto",
                           "options/orm.proto", "query/collection_operators.proto",
                           "protoc-gen-openapiv2/options/annotations.proto",
                           "rpc/errdetails/error_details.proto", "rpc/errfields/error_fields.proto",
                           "resource.proto", "google/rpc/code.proto", "robot/pose.proto",
                           "robot/base_station_cloud.proto", "robot/map_transmission.proto",
                           "cloud/meta_backend.proto", "cloud/permission.proto"}) {
    // Each shared schema must appear in the list under its exact path.
    EXPECT_NE(std::find(files.begin(), files.end(), want), files.end()) << want;
  }
  // Schemas of tests are not part of the catalogue.
  EXPECT_EQ(std::find(files.begin(), files.end(), "query/testdata/filter_subject.proto"), files.end());
  // Beyond being left out of the list, the test schema must not be linked into this binary, so the
  // pool lookup returns null.
  EXPECT_EQ(google::protobuf::DescriptorPool::generated_pool()->FindFileByName("query/testdata/filter_subject.proto"),
            nullptr);
}

}  // namespace
