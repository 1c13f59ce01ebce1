/*
 * Tests the generated C++ binding of the CloudInfer service. One type support object must be
 * reached through every lookup path and registry key, and its C introspection data must match the
 * compiled C structs. FromCStruct and AsCStruct are checked as they copy strings and booleans
 * between the C++ records and the C records. C records come from the type support through the
 * CRecord wrapper, which frees them at scope end. Tests that read the registry use the Registered
 * fixture, which registers the types once per suite before its tests run.
 */
#include <cstring>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "quorin_protocol/srv/CloudInfer.hpp"
#include "ros/types/typemap.h"
#include "tests/ros_types_test.h"

namespace {
namespace typemap = ::kestrun::typemap;
namespace types = ::kestrun::types;

using namespace std::string_literals;
using quorin_protocol::srv::CloudInfer_Request;
using quorin_protocol::srv::CloudInfer_RequestTypeSupport;
using quorin_protocol::srv::CloudInfer_Response;
using quorin_protocol::srv::CloudInfer_ResponseTypeSupport;
using quorin_protocol::srv::CloudInferTypeSupport;

class Registered : public ::testing::Test {
 protected:
  // Runs once before the first test of each suite using this fixture, so registry lookups see the
  // generated types.
  static void SetUpTestSuite() { kestrun::ros_types_test::EnsureRosTypesRegistered(); }
};

// A C record from the type support's PrepareMemory, released at scope end,
// seen as its C type.
template <typename C>
struct CRecord {
  // ts is initialized before owner because it is declared first; holding a reference means the
  // wrapper must not outlive the type support it was built from.
  explicit CRecord(const types::MessageTypeSupport& ts) : ts(ts), owner(ts) {}
  C* operator->() const { return owner.as<C>(); }
  C* c() const { return owner.as<C>(); }
  const types::MessageTypeSupport& ts;
  types::CRecord owner;
};
using CRequest = CRecord<quorin_protocol__srv__CloudInfer_Request>;
using CResponse = CRecord<quorin_protocol__srv__CloudInfer_Response>;

// Copies exactly size bytes, so embedded zero bytes are kept and the terminator is left out.
std::string Bytes(const rosidl_runtime_c__String& s) { return std::string(s.data, s.size); }

using CloudInferTypeSupportValues = Registered;

// The static type support, the message's GetTypeSupport, the service's Request and Response, and
// registry lookups under both the short and the srv-qualified name must all give the same address.
TEST_F(CloudInferTypeSupportValues, AreTheSameEverywhere) {
  const types::MessageTypeSupport* request = &CloudInfer_RequestTypeSupport;
  EXPECT_EQ(&CloudInfer_Request().GetTypeSupport(), request);
  EXPECT_EQ(&CloudInferTypeSupport.Request(), request);
  EXPECT_EQ(typemap::FindMessage("quorin_protocol/CloudInfer_Request"), request);
  EXPECT_EQ(typemap::FindMessage("quorin_protocol/srv/CloudInfer_Request"), request);

  const types::MessageTypeSupport* response = &CloudInfer_ResponseTypeSupport;
  EXPECT_EQ(&CloudInfer_Response().GetTypeSupport(), response);
  EXPECT_EQ(&CloudInferTypeSupport.Response(), response);
  EXPECT_EQ(typemap::FindMessage("quorin_protocol/CloudInfer_Response"), response);
  EXPECT_EQ(typemap::FindMessage("quorin_protocol/srv/CloudInfer_Response"), response);

  EXPECT_EQ(typemap::FindService("quorin_protocol/CloudInfer"), &CloudInferTypeSupport);
  EXPECT_EQ(typemap::FindService("quorin_protocol/srv/CloudInfer"), &CloudInferTypeSupport);
}

TEST_F(CloudInferTypeSupportValues, HandlesDescribeTheCRecords) {
  const rosidl_service_type_support_t* service = CloudInferTypeSupport.TypeSupport();
  ASSERT_NE(service, nullptr);
  EXPECT_STREQ(service->typesupport_identifier, ros_kTypesupportIdentifier);
  EXPECT_STREQ(service->members->package_name, "quorin_protocol");
  EXPECT_STREQ(service->members->service_name, "CloudInfer");
  EXPECT_EQ(service->request, CloudInfer_RequestTypeSupport.TypeSupport());
  EXPECT_EQ(service->response, CloudInfer_ResponseTypeSupport.TypeSupport());
  // The service handle's request member table must be the same pointer that the request message
  // handle holds.
  EXPECT_EQ(service->members->request, service->request->members);

  const ros_MessageMembers* response = service->response->members;
  EXPECT_STREQ(response->subfolder, "srv");
  EXPECT_STREQ(response->message_name, "CloudInfer_Response");
  // Size and offsets come from sizeof and offsetof on the C struct, so any drift between the
  // introspection data and the compiled struct fails here.
  EXPECT_EQ(response->size_of, sizeof(quorin_protocol__srv__CloudInfer_Response));
  ASSERT_EQ(response->member_count, 4u);
  struct Want {
    const char* name;
    ros_TypeId type;
    size_t offset;
  };
  const Want want[] = {
      {"success", ros_TYPE_BOOL, offsetof(quorin_protocol__srv__CloudInfer_Response, success)},
      {"is_abnormal", ros_TYPE_BOOL, offsetof(quorin_protocol__srv__CloudInfer_Response, is_abnormal)},
      {"reason", ros_TYPE_STRING, offsetof(quorin_protocol__srv__CloudInfer_Response, reason)},
      {"params", ros_TYPE_STRING, offsetof(quorin_protocol__srv__CloudInfer_Response, params)},
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_STREQ(response->members[i].name, want[i].name);
    EXPECT_EQ(response->members[i].type_id, want[i].type);
    EXPECT_EQ(response->members[i].array_kind, ros_ARRAY_NONE);
    EXPECT_EQ(response->members[i].offset, want[i].offset);
  }
}

TEST_F(CloudInferTypeSupportValues, RegisterUnderTwoKeysInOrder) {
  const auto& messages = typemap::MessageRegistrations();
  // Scans to the first short request key. The four expected entries must follow it consecutively:
  // short key before srv key, and request before response.
  size_t at = 0;
  while (at < messages.size() && messages[at].first != "quorin_protocol/CloudInfer_Request") ++at;
  ASSERT_LE(at + 4, messages.size());
  const std::pair<std::string, const types::MessageTypeSupport*> want[] = {
      {"quorin_protocol/CloudInfer_Request", &CloudInfer_RequestTypeSupport},
      {"quorin_protocol/srv/CloudInfer_Request", &CloudInfer_RequestTypeSupport},
      {"quorin_protocol/CloudInfer_Response", &CloudInfer_ResponseTypeSupport},
      {"quorin_protocol/srv/CloudInfer_Response", &CloudInfer_ResponseTypeSupport},
  };
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(messages[at + i], want[i]);

  const auto& services = typemap::ServiceRegistrations();
  at = 0;
  while (at < services.size() && services[at].first != "quorin_protocol/CloudInfer") ++at;
  // Only the entry right after the short service key is checked, as the srv-qualified alias of the
  // same type support.
  ASSERT_LE(at + 2, services.size());
  EXPECT_EQ(services[at + 1].first, "quorin_protocol/srv/CloudInfer");
  EXPECT_EQ(services[at + 1].second, &CloudInferTypeSupport);
}

TEST(CloudInferRequest, FromCStructCopiesExactlySizeBytes) {
  struct Case {
    const char* name;
    const char* bytes;  // null: a text without data
    size_t size;
    size_t capacity;
    std::string want;
  };
  static char tts[] = "ttsXYZ";
  static char empty[] = "";
  static char zero_inside[] = "a\0bc";
  // Capacity and bytes past size are ignored, a zero byte inside is copied, and null data yields
  // an empty string whatever size says.
  const Case cases[] = {
      {"tts with a larger capacity", tts, 3, 7, "tts"},
      {"tts with exact capacity", tts, 3, 4, "tts"},
      {"size 0", empty, 0, 1, ""},
      {"size 0 with leftover bytes", tts, 0, 7, ""},
      {"zero byte inside", zero_inside, 4, 5, "a\0bc"s},
      {"no data but a size", nullptr, 4, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quorin_protocol__srv__CloudInfer_Request in{};
    in.task_type = {const_cast<char*>(c.bytes), c.size, c.capacity};
    in.params = {const_cast<char*>(c.bytes), c.size, c.capacity};
    CloudInfer_Request record;
    // Non-empty previous values show that FromCStruct replaces the strings rather than appending
    // to them.
    record.task_type = "previous";
    record.params = "{\"k\":\"v\"}";
    CloudInfer_RequestTypeSupport.FromCStruct(record, &in);
    EXPECT_EQ(record.task_type, c.want);
    EXPECT_EQ(record.params, c.want);
  }
}

TEST(CloudInferResponse, AsCStructGivesEachTextAnExactBuffer) {
  const std::string texts[] = {""s, "abcde"s, "a\0b"s, std::string(1000, 'r')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    CloudInfer_Response record = quorin_protocol::srv::NewCloudInfer_Response();
    record.reason = text;
    record.params = text + "!";
    CResponse c(CloudInfer_ResponseTypeSupport);
    CloudInfer_ResponseTypeSupport.AsCStruct(c.c(), record);
    EXPECT_EQ(c->reason.size, text.size());
    // Each C string gets a buffer of exactly size plus one for the terminator: "abcde" gives size
    // 5 and capacity 6, and params, one byte longer, gives 6 and 7.
    EXPECT_EQ(c->reason.capacity, text.size() + 1);
    EXPECT_EQ(Bytes(c->reason), text);
    EXPECT_EQ(c->reason.data[text.size()], '\0');
    EXPECT_EQ(c->params.size, text.size() + 1);
    EXPECT_EQ(c->params.capacity, text.size() + 2);

    // Converting the C record back must restore both texts, including the one with an inner zero
    // byte.
    CloudInfer_Response back;
    CloudInfer_ResponseTypeSupport.FromCStruct(back, c.c());
    EXPECT_EQ(back.reason, text);
    EXPECT_EQ(back.params, text + "!");
  }
}

TEST(CloudInferResponse, AsCStructIntoAFilledCRecordReplacesEverything) {
  CResponse c(CloudInfer_ResponseTypeSupport);
  CloudInfer_Response first;
  first.success = true;
  first.is_abnormal = true;
  first.reason = std::string(200, 'x');
  first.params = "{\"a\":\"b\"}";
  CloudInfer_ResponseTypeSupport.AsCStruct(c.c(), first);
  // The buffers of the first conversion are released; the leak checker of the
  // sanitizer build would report them otherwise.
  const CloudInfer_Response second = quorin_protocol::srv::NewCloudInfer_Response();
  // Converting defaults into the record that already holds a 200-byte reason must reset the
  // booleans and leave reason as an empty, terminated buffer of capacity 1.
  CloudInfer_ResponseTypeSupport.AsCStruct(c.c(), second);
  EXPECT_FALSE(c->success);
  EXPECT_FALSE(c->is_abnormal);
  EXPECT_EQ(c->reason.size, 0u);
  EXPECT_EQ(c->reason.capacity, 1u);
  EXPECT_EQ(c->reason.data[0], '\0');
  EXPECT_EQ(c->params.size, 0u);
}

TEST(CloudInferResponse, NewGivesDefaultsAndZeroCBooleans) {
  const CloudInfer_Response record = quorin_protocol::srv::NewCloudInfer_Response();
  EXPECT_FALSE(record.success);
  EXPECT_FALSE(record.is_abnormal);
  EXPECT_TRUE(record.reason.empty());
  EXPECT_TRUE(record.params.empty());

  CResponse c(CloudInfer_ResponseTypeSupport);
  // The C booleans are set to true first, so the check shows AsCStruct writing them as zero rather
  // than leaving them untouched.
  c->success = true;
  c->is_abnormal = true;
  CloudInfer_ResponseTypeSupport.AsCStruct(c.c(), record);
  unsigned char bytes[2];
  // The raw bytes are copied out with memcpy, so the check is on storage and not on a bool
  // conversion of the value read.
  std::memcpy(&bytes[0], &c->success, 1);
  std::memcpy(&bytes[1], &c->is_abnormal, 1);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0);

  // New builds a default record through the generic Message interface; the dynamic cast shows that
  // it is the concrete response type.
  std::unique_ptr<types::Message> generic = CloudInfer_ResponseTypeSupport.New();
  auto* typed = dynamic_cast<CloudInfer_Response*>(generic.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_FALSE(typed->success);
}

TEST(CloudInferResponse, CBooleanBytesOtherThanZeroReadTrue) {
  for (unsigned char byte : {0, 1, 2, 0xff}) {
    quorin_protocol__srv__CloudInfer_Response c{};
    // memcpy puts byte values such as 2 or 0xff into the C bool, which plain assignment could not
    // do; FromCStruct must read every nonzero byte as true.
    std::memcpy(&c.success, &byte, 1);
    std::memcpy(&c.is_abnormal, &byte, 1);
    CloudInfer_Response record;
    CloudInfer_ResponseTypeSupport.FromCStruct(record, &c);
    EXPECT_EQ(record.success, byte != 0) << int(byte);
    EXPECT_EQ(record.is_abnormal, byte != 0) << int(byte);
  }
}

TEST(CloudInferResponse, SetDefaultsClearsEveryField) {
  CloudInfer_Response record;
  record.success = true;
  record.is_abnormal = true;
  record.reason = "timeout";
  record.params = "{}";
  record.SetDefaults();
  EXPECT_FALSE(record.success);
  EXPECT_FALSE(record.is_abnormal);
  EXPECT_TRUE(record.reason.empty());
  EXPECT_TRUE(record.params.empty());
}

TEST(CloudInferResponse, CloneIsIndependent) {
  CloudInfer_Response source;
  source.success = true;
  source.reason = "original";
  source.params = "{\"result\":\"1\"}";
  // Changing the copy after Clone must leave the source as it was, and CloneMsg must give an
  // equally independent copy behind the generic interface.
  CloudInfer_Response copy = source.Clone();
  copy.reason = "changed";
  copy.params.clear();
  copy.success = false;
  EXPECT_EQ(source.reason, "original");
  EXPECT_EQ(source.params, "{\"result\":\"1\"}");
  EXPECT_TRUE(source.success);

  std::unique_ptr<types::Message> generic = source.CloneMsg();
  auto* typed = dynamic_cast<CloudInfer_Response*>(generic.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->reason, "original");
  EXPECT_TRUE(typed->success);
  typed->reason = "changed again";
  EXPECT_EQ(source.reason, "original");
}

TEST(CloudInferRequest, PrepareMemoryGivesEmptyTexts) {
  CRequest c(CloudInfer_RequestTypeSupport);
  ASSERT_NE(c.c(), nullptr);
  for (const rosidl_runtime_c__String* text : {&c->task_type, &c->params}) {
    // PrepareMemory must give each string a real, zero-terminated buffer of size 0 rather than a
    // null data pointer.
    ASSERT_NE(text->data, nullptr);
    EXPECT_EQ(text->size, 0u);
    EXPECT_EQ(text->data[0], '\0');
  }
}

TEST(CloudInferTypeSupportDeathTest, MessageOfAnotherTypeAborts) {
  const CloudInfer_Response response;
  CloudInfer_Request request;
  quorin_protocol__srv__CloudInfer_Request c{};
  // The check is on the C++ message: a response passed to the request type support, or a request
  // passed to the response one, dies with this text.
  EXPECT_DEATH(CloudInfer_RequestTypeSupport.AsCStruct(&c, response), "message of another type");
  EXPECT_DEATH(CloudInfer_ResponseTypeSupport.FromCStruct(request, &c), "message of another type");
}

}  // namespace
