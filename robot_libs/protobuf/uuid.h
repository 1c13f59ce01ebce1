// Conversions between the message form of an identifier (utils.UUID) and
// the identifier column value (ormtype::UUID).
#ifndef KESTRUN_ROBOT_LIBS_PROTOBUF_UUID_H_
#define KESTRUN_ROBOT_LIBS_PROTOBUF_UUID_H_

#include "absl/status/statusor.h"
#include "robot_libs/ormtype/uuid.h"
#include "utils/uuid.pb.h"

namespace kestrun::protobuf {

// The identifier that `message` carries. An absent message is "pbUuid is
// nil"; a `uuid` field of other than 16 bytes is "invalid UUID (got N bytes)".
absl::StatusOr<ormtype::UUID> ToUUID(const utils::UUID* message);

// A message holding a copy of the 16 bytes (also for the zero UUID).
utils::UUID FromUUID(const ormtype::UUID& uuid);

}  // namespace kestrun::protobuf

#endif  // KESTRUN_ROBOT_LIBS_PROTOBUF_UUID_H_
