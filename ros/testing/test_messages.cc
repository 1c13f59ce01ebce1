/*
 * Copies CloudInfer request and response values between the C++ structs and their C records. Each
 * conversion first checks the message's dynamic type with Expect, then copies booleans directly
 * and texts through ToC and FromC.
 */
#include "ros/testing/test_messages.h"

#include <cstdlib>

namespace kestrun::ros::testing {
namespace {

// A mismatch aborts the process: AsCStruct and FromCStruct return void, so there is no error to
// report.
template <typename T>
T& Expect(types::Message& msg) {
  auto* typed = dynamic_cast<T*>(&msg);
  if (typed == nullptr) std::abort();
  return *typed;
}

template <typename T>
const T& Expect(const types::Message& msg) {
  const auto* typed = dynamic_cast<const T*>(&msg);
  if (typed == nullptr) std::abort();
  return *typed;
}

// The length comes from text.size(), not from a terminator; a failed assignment aborts.
void ToC(rosidl_runtime_c__String* out, const std::string& text) {
  if (!rosidl_runtime_c__String__assignn(out, text.data(), text.size())) std::abort();
}

// Size 0 yields an empty string without reading data, so a text with null data is accepted.
std::string FromC(const rosidl_runtime_c__String& text) {
  return text.size == 0 ? std::string() : std::string(text.data, text.size);
}

}  // namespace

const types::MessageTypeSupport& InferRequest::GetTypeSupport() const { return InferRequestTypeSupport; }
const types::MessageTypeSupport& InferResponse::GetTypeSupport() const { return InferResponseTypeSupport; }

// ToC assigns into the C strings already in c_record, so the record must be initialised, as one
// from PrepareMemory is.
void InferRequestTypeSupportImpl::AsCStruct(void* c_record, const types::Message& msg) const {
  const auto& m = Expect<InferRequest>(msg);
  auto* c = static_cast<kestrun_test__srv__CloudInfer_Request*>(c_record);
  ToC(&c->task_type, m.task_type);
  ToC(&c->params, m.params);
}

void InferRequestTypeSupportImpl::FromCStruct(types::Message& msg, const void* c_record) const {
  auto& m = Expect<InferRequest>(msg);
  const auto* c = static_cast<const kestrun_test__srv__CloudInfer_Request*>(c_record);
  m.task_type = FromC(c->task_type);
  m.params = FromC(c->params);
}

void InferResponseTypeSupportImpl::AsCStruct(void* c_record, const types::Message& msg) const {
  const auto& m = Expect<InferResponse>(msg);
  auto* c = static_cast<kestrun_test__srv__CloudInfer_Response*>(c_record);
  c->success = m.success;
  c->is_abnormal = m.is_abnormal;
  ToC(&c->reason, m.reason);
  ToC(&c->params, m.params);
}

void InferResponseTypeSupportImpl::FromCStruct(types::Message& msg, const void* c_record) const {
  auto& m = Expect<InferResponse>(msg);
  const auto* c = static_cast<const kestrun_test__srv__CloudInfer_Response*>(c_record);
  m.success = c->success;
  m.is_abnormal = c->is_abnormal;
  m.reason = FromC(c->reason);
  m.params = FromC(c->params);
}

}  // namespace kestrun::ros::testing
