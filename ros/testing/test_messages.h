// types:: bindings of kestrun_test/srv/CloudInfer for the tests of ros/: the
// records, their type supports and the service type support, written by hand
// the way generated bindings are shaped.
#ifndef KESTRUN_ROS_TESTING_TEST_MESSAGES_H_
#define KESTRUN_ROS_TESTING_TEST_MESSAGES_H_

#include <memory>
#include <string>

#include "ros/testing/test_types.h"
#include "ros/types/types.h"

namespace kestrun::ros::testing {

// C++ side of the CloudInfer request; InferRequestTypeSupportImpl maps its two strings to the
// fields of the same names in the C record.
struct InferRequest : types::Message {
  std::string task_type;
  std::string params;

  std::unique_ptr<types::Message> CloneMsg() const override { return std::make_unique<InferRequest>(*this); }
  const types::MessageTypeSupport& GetTypeSupport() const override;
  // Assigning a value-initialised object resets every field, both strings to empty.
  void SetDefaults() override { *this = InferRequest(); }
};

struct InferResponse : types::Message {
  // Both flags default to false, which SetDefaults restores too.
  bool success = false;
  bool is_abnormal = false;
  std::string reason;
  std::string params;

  std::unique_ptr<types::Message> CloneMsg() const override { return std::make_unique<InferResponse>(*this); }
  const types::MessageTypeSupport& GetTypeSupport() const override;
  void SetDefaults() override { *this = InferResponse(); }
};

// Binds InferRequest to its C record: New makes the C++ value, PrepareMemory and ReleaseMemory
// create and destroy the C record through the generic life cycle of its member table, and
// AsCStruct and FromCStruct copy between the two.
class InferRequestTypeSupportImpl : public types::MessageTypeSupport {
 public:
  // The constexpr constructor lets the singletons below be constant-initialised inline objects.
  constexpr InferRequestTypeSupportImpl() = default;
  void AsCStruct(void* c_record, const types::Message& msg) const override;
  void FromCStruct(types::Message& msg, const void* c_record) const override;
  std::unique_ptr<types::Message> New() const override { return std::make_unique<InferRequest>(); }
  // Null when out of memory; otherwise a record with empty strings, ready for AsCStruct.
  void* PrepareMemory() const override { return ros_message_create(&kestrun_test__srv__CloudInfer_Request__members); }
  void ReleaseMemory(void* c_record) const override {
    ros_message_destroy(&kestrun_test__srv__CloudInfer_Request__members, c_record);
  }
  const rosidl_message_type_support_t* TypeSupport() const override {
    return &kestrun_test__srv__CloudInfer_Request__type_support;
  }
};

class InferResponseTypeSupportImpl : public types::MessageTypeSupport {
 public:
  constexpr InferResponseTypeSupportImpl() = default;
  void AsCStruct(void* c_record, const types::Message& msg) const override;
  void FromCStruct(types::Message& msg, const void* c_record) const override;
  std::unique_ptr<types::Message> New() const override { return std::make_unique<InferResponse>(); }
  void* PrepareMemory() const override { return ros_message_create(&kestrun_test__srv__CloudInfer_Response__members); }
  void ReleaseMemory(void* c_record) const override {
    ros_message_destroy(&kestrun_test__srv__CloudInfer_Response__members, c_record);
  }
  const rosidl_message_type_support_t* TypeSupport() const override {
    return &kestrun_test__srv__CloudInfer_Response__type_support;
  }
};

// Inline variables: one object across all translation units, so every reference returned by
// GetTypeSupport, Request and Response names the same instance.
inline constexpr InferRequestTypeSupportImpl InferRequestTypeSupport;
inline constexpr InferResponseTypeSupportImpl InferResponseTypeSupport;

// Ties the request and response singletons to the C service handle, whose own request and response
// handles refer to the same member tables.
class InferTypeSupportImpl : public types::ServiceTypeSupport {
 public:
  constexpr InferTypeSupportImpl() = default;
  const types::MessageTypeSupport& Request() const override { return InferRequestTypeSupport; }
  const types::MessageTypeSupport& Response() const override { return InferResponseTypeSupport; }
  const rosidl_service_type_support_t* TypeSupport() const override {
    return &kestrun_test__srv__CloudInfer__type_support;
  }
};

// The service type support that ros_test_peer passes to Service::Create.
inline constexpr InferTypeSupportImpl InferTypeSupport;

}  // namespace kestrun::ros::testing

#endif  // KESTRUN_ROS_TESTING_TEST_MESSAGES_H_
