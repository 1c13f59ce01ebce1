// Facts of the shared schemas that other schemas and tools rely on: field
// numbers of options, declaration order, oneof behaviour.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "options/orm.pb.h"
#include "protoc-gen-openapiv2/options/annotations.pb.h"
#include "query/collection_operators.pb.h"
#include "utils/address.pb.h"
#include "utils/service_version.pb.h"
#include "utils/uuid.pb.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;

// Tries lengths 0, 15, 16 and 17 with different byte values; each must come back unchanged, so the
// field takes any length.
TEST(UtilsSchemas, UuidOfAnyLengthTravelsLikeBytes) {
  for (const std::string& raw : {std::string(), std::string(15, '\x01'), std::string(16, '\0'),
                                 std::string(17, '\xff')}) {
    utils::UUID in;
    in.set_uuid(raw);
    utils::UUID out;
    ASSERT_TRUE(out.ParseFromString(in.SerializeAsString()));
    EXPECT_EQ(out.uuid(), raw);
  }
}

TEST(UtilsSchemas, AddressWithoutVersionIsEmpty) {
  utils::Address address;
  EXPECT_EQ(address.address_case(), utils::Address::ADDRESS_NOT_SET);
  // An Address with nothing set serialises to no bytes.
  EXPECT_EQ(address.SerializeAsString(), "");
  address.mutable_v6()->set_zone("eth0");
  address.mutable_v4()->set_ip(std::string("\x7f\0\0\x01", 4));
  // v6 and v4 share one oneof, so setting v4 after v6 leaves v4 as the set case.
  EXPECT_EQ(address.address_case(), utils::Address::kV4);
}

struct ExtensionCase {
  const char* name;
  int number;
  const char* extends;
  const char* message_type;  // nullptr for a string option
};

// Each extension must be in the generated pool with the listed number, extended options message
// and value type. The orm entries share one number, which protobuf allows because each extends a
// different options message.
TEST(OptionSchemas, ExtensionsHaveTheirPublishedNumbers) {
  const ExtensionCase cases[] = {
      {"utils.service_version", 50592, "google.protobuf.ServiceOptions", nullptr},
      {"orm.file_opts", 52119, "google.protobuf.FileOptions", "orm.OrmFileOptions"},
      {"orm.opts", 52119, "google.protobuf.MessageOptions", "orm.OrmMessageOptions"},
      {"orm.field", 52119, "google.protobuf.FieldOptions", "orm.OrmFieldOptions"},
      {"orm.server", 52119, "google.protobuf.ServiceOptions", "orm.AutoServerOptions"},
      {"orm.method", 52119, "google.protobuf.MethodOptions", "orm.MethodOptions"},
      {"grpc.gateway.protoc_gen_openapiv2.options.openapiv2_schema", 1042,
       "google.protobuf.MessageOptions", "grpc.gateway.protoc_gen_openapiv2.options.Schema"},
  };
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldDescriptor* ext = DescriptorPool::generated_pool()->FindExtensionByName(c.name);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->number(), c.number);
    EXPECT_EQ(ext->containing_type()->full_name(), c.extends);
    // An entry without a message type must be a string option.
    if (c.message_type == nullptr) {
      EXPECT_EQ(ext->type(), FieldDescriptor::TYPE_STRING);
    } else {
      // ASSERT stops this case before message_type(), which a non-message field does not have.
      ASSERT_EQ(ext->type(), FieldDescriptor::TYPE_MESSAGE);
      EXPECT_EQ(ext->message_type()->full_name(), c.message_type);
    }
  }
}

// The declaration order of the extensions in the file is part of what is checked.
TEST(OptionSchemas, OrmExtensionsAreDeclaredInOrder) {
  const auto* file = DescriptorPool::generated_pool()->FindFileByName("options/orm.proto");
  ASSERT_NE(file, nullptr);
  std::vector<std::string> names;
  for (int i = 0; i < file->extension_count(); ++i) names.push_back(file->extension(i)->name());
  EXPECT_EQ(names, (std::vector<std::string>{"file_opts", "opts", "field", "server", "method"}));
}

TEST(OptionSchemas, ServiceVersionOptionReadsBack) {
  google::protobuf::ServiceOptions options;
  // A string set as an extension of ServiceOptions must survive serialising and parsing.
  options.SetExtension(utils::service_version, "20260512100000");
  google::protobuf::ServiceOptions back;
  ASSERT_TRUE(back.ParseFromString(options.SerializeAsString()));
  EXPECT_EQ(back.GetExtension(utils::service_version), "20260512100000");
}

// Twelve fields whose last one, at index 11, is number 13 named clear, and no field numbered 12;
// the gap in the numbers is part of the schema.
TEST(OrmSchema, ManyToManySkipsTwelve) {
  const Descriptor* d = orm::ManyToManyOptions::descriptor();
  ASSERT_EQ(d->field_count(), 12);
  EXPECT_EQ(d->field(11)->number(), 13);
  EXPECT_EQ(d->field(11)->name(), "clear");
  EXPECT_EQ(d->FindFieldByNumber(12), nullptr);
}

// Parsing concatenated encodings merges them, and for a oneof the member parsed last wins, so the
// order of concatenation decides the case.
TEST(OrmSchema, AssociationKeepsTheLastOnTheWire) {
  orm::OrmFieldOptions has_one;
  has_one.mutable_has_one()->set_foreignkey("a");
  orm::OrmFieldOptions belongs_to;
  belongs_to.mutable_belongs_to()->set_foreignkey("b");
  orm::OrmFieldOptions out;
  ASSERT_TRUE(out.ParseFromString(has_one.SerializeAsString() + belongs_to.SerializeAsString()));
  EXPECT_EQ(out.association_case(), orm::OrmFieldOptions::kBelongsTo);
  EXPECT_EQ(out.belongs_to().foreignkey(), "b");
  ASSERT_TRUE(out.ParseFromString(belongs_to.SerializeAsString() + has_one.SerializeAsString()));
  EXPECT_EQ(out.association_case(), orm::OrmFieldOptions::kHasOne);
}

// The file's path, package and message order are all checked.
TEST(CollectionOperatorsSchema, RegistersUnderItsOwnPathInDeclarationOrder) {
  const auto* file = toolkit::api::Sorting::descriptor()->file();
  EXPECT_EQ(file->name(), "query/collection_operators.proto");
  EXPECT_EQ(file->package(), "toolkit.api");
  std::vector<std::string> names;
  for (int i = 0; i < file->message_type_count(); ++i) names.push_back(file->message_type(i)->name());
  EXPECT_EQ(names, (std::vector<std::string>{
                       "SortCriteria", "Sorting", "FieldSelection", "Field", "Filtering",
                       "LogicalOperator", "NormalCondition", "StringCondition", "NumberCondition",
                       "NullCondition", "NormalArrayCondition", "StringArrayCondition",
                       "NumberArrayCondition", "Pagination", "PageInfo", "Searching"}));
}

// Exactly these five messages must carry the openapiv2 schema option, each with its description
// and one type, STRING; every other message in the file must lack it.
TEST(CollectionOperatorsSchema, FiveMessagesPresentThemselvesAsText) {
  namespace openapi = grpc::gateway::protoc_gen_openapiv2::options;
  const std::map<std::string, std::string> want = {
      {"Sorting", "toolkit.api.sorting"},         {"FieldSelection", "toolkit.api.field_selection"},
      {"Filtering", "toolkit.api.filtering"},     {"Pagination", "toolkit.api.paging"},
      {"Searching", "toolkit.api.search_by"},
  };
  const auto* file = toolkit::api::Sorting::descriptor()->file();
  for (int i = 0; i < file->message_type_count(); ++i) {
    const Descriptor* d = file->message_type(i);
    SCOPED_TRACE(d->name());
    const auto& options = d->options();
    auto it = want.find(d->name());
    if (it == want.end()) {
      EXPECT_FALSE(options.HasExtension(openapi::openapiv2_schema));
      continue;
    }
    ASSERT_TRUE(options.HasExtension(openapi::openapiv2_schema));
    const openapi::JSONSchema& schema = options.GetExtension(openapi::openapiv2_schema).json_schema();
    EXPECT_EQ(schema.description(), it->second);
    ASSERT_EQ(schema.type_size(), 1);
    EXPECT_EQ(schema.type(0), openapi::JSONSchema::STRING);
  }
}

}  // namespace
