// DDS topics whose samples are ready-made CDR byte buffers.
//
// The topic's type is a custom Cyclone DDS sertype that knows nothing about
// the fields: a sample is the whole serialized payload (encapsulation header
// included), and the DDS type name is given at run time. Encoding and decoding
// stay with the member-table code in ros/cdr; this is only the carrier.
#ifndef KESTRUN_ROS_RMW_RAW_TYPE_H_
#define KESTRUN_ROS_RMW_RAW_TYPE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/types/span.h"
#include "dds/dds.h"

namespace kestrun::ros::dds {

// A topic on `participant` named `topic_name` with the keyless raw type
// `type_name`. Deleted with dds_delete (or with its participant).
absl::StatusOr<dds_entity_t> CreateRawTopic(dds_entity_t participant, const std::string& topic_name,
                                            const std::string& type_name);

// Writes one serialized sample (the encapsulation header included).
absl::Status WriteRaw(dds_entity_t writer, absl::Span<const uint8_t> sample);

struct TakenSample {
  std::vector<uint8_t> bytes;  // empty when info.valid_data is false
  dds_sample_info_t info;
};

// Takes the oldest sample of `reader`, or nothing when it holds none.
absl::StatusOr<std::optional<TakenSample>> TakeRaw(dds_entity_t reader);

// The text of a Cyclone return code, as "Error", "Bad Parameter", ...
std::string RetcodeText(dds_return_t rc);

}  // namespace kestrun::ros::dds

#endif  // KESTRUN_ROS_RMW_RAW_TYPE_H_
