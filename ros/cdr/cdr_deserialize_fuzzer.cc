// Decodes arbitrary bytes as a sample of a type with every member kind. A
// decoded record must encode, and its encoding must decode and encode to the
// same bytes again; records are always released (the sanitizers watch for
// leaks and stray accesses).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ros/cdr/cdr.h"
#include "ros/testing/test_types.h"

namespace {

using kestrun::ros::cdr::Deserialize;
using kestrun::ros::cdr::RequestHeader;
using kestrun::ros::cdr::Serialize;

void Check(bool ok) {
  if (!ok) std::abort();
}

void RoundTrip(const ros_MessageMembers& type, const uint8_t* data, size_t size, bool service) {
  void* record = ros_message_create(&type);
  RequestHeader header;
  const absl::Status st = service ? Deserialize(type, {data, size}, &header, record) : Deserialize(type, {data, size}, record);
  if (st.ok()) {
    auto first = service ? Serialize(type, header, record) : Serialize(type, record);
    Check(first.ok());
    void* again = ros_message_create(&type);
    RequestHeader header_again;
    Check((service ? Deserialize(type, *first, &header_again, again) : Deserialize(type, *first, again)).ok());
    auto second = service ? Serialize(type, header_again, again) : Serialize(type, again);
    Check(second.ok() && *second == *first);
    ros_message_destroy(&type, again);
  }
  ros_message_destroy(&type, record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RoundTrip(kestrun_test__msg__AllKinds__members, data, size, /*service=*/false);
  RoundTrip(kestrun_test__srv__CloudInfer_Response__members, data, size, /*service=*/true);
  return 0;
}
