// CDR (XCDR1) encoding of ROS 2 records, driven by their member tables.
//
// A sample is a 4-byte encapsulation header (00 01 = little endian, 00 00 =
// big endian, then two option bytes) followed by the body. Alignment counts
// from the first body byte; a primitive of n bytes is aligned to min(n, 8).
// Strings carry a uint32 length that includes their terminating NUL, sequences
// a uint32 element count, fixed arrays no count; nested records are inlined
// without alignment of their own, and a record without members is one byte.
// Service samples put a RequestHeader (uint64 guid, int64 seq) before the
// fields.
//
// Serialization always writes little endian and pads the sample with zeros to
// a multiple of 4. Deserialization accepts either byte order, checks every
// length and count against the bytes that are left before it allocates, and
// reports malformed input as an error value.
#ifndef KESTRUN_ROS_CDR_CDR_H_
#define KESTRUN_ROS_CDR_CDR_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/types/span.h"
#include "ros/rosidl/type_support.h"

namespace kestrun::ros::cdr {

// The request/reply pairing fields in front of every service sample.
struct RequestHeader {
  uint64_t guid = 0;  // the client's 64-bit identifier of its request writer
  int64_t seq = 0;    // the client's sequence number of the request
};

// Encodes the C record `record` described by `type` into a whole sample.
// Fails (InvalidArgument) only when the record does not fit its type: a text
// or list longer than its bound or than a uint32 length can say.
absl::StatusOr<std::vector<uint8_t>> Serialize(const ros_MessageMembers& type, const void* record);
// The same with a request header before the fields.
absl::StatusOr<std::vector<uint8_t>> Serialize(const ros_MessageMembers& type, const RequestHeader& header,
                                               const void* record);

// Decodes a whole sample into `record`, a C record of `type` made by
// ros_message_create or the interface package's create function (texts and
// lists it already holds are released as they are replaced). On error
// (InvalidArgument, "malformed CDR sample: ...") the record may hold part of
// the sample but stays valid for fini/destroy.
absl::Status Deserialize(const ros_MessageMembers& type, absl::Span<const uint8_t> sample, void* record);
// The same for a service sample; `header` receives the request header.
absl::Status Deserialize(const ros_MessageMembers& type, absl::Span<const uint8_t> sample, RequestHeader* header,
                         void* record);

// The request header of a service sample, without decoding the fields.
absl::StatusOr<RequestHeader> ReadRequestHeader(absl::Span<const uint8_t> sample);

}  // namespace kestrun::ros::cdr

#endif  // KESTRUN_ROS_CDR_CDR_H_
