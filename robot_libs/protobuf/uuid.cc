/*
 * Converts between the utils.UUID message, whose uuid field holds the 16 raw bytes, and
 * ormtype::UUID; FromBytes does the length checking.
 */
#include "robot_libs/protobuf/uuid.h"

namespace kestrun::protobuf {

absl::StatusOr<ormtype::UUID> ToUUID(const utils::UUID* message) {
  if (message == nullptr) return absl::InvalidArgumentError("pbUuid is nil");
  return ormtype::UUID::FromBytes(message->uuid());
}

utils::UUID FromUUID(const ormtype::UUID& uuid) {
  utils::UUID message;
  message.set_uuid(uuid.MarshalBinary());
  return message;
}

}  // namespace kestrun::protobuf
