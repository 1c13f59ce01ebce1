/*
 * Checks that ToUUID rejects a null message and every uuid field length other than 16. It also
 * checks that FromUUID writes the bytes in text order, and that converting there and back keeps
 * all-zero, all-ones and mixed values.
 */
#include "robot_libs/protobuf/uuid.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrun::protobuf {
namespace {

using ormtype::UUID;

TEST(ToUUID, RejectsAbsentAndWrongLengths) {
  EXPECT_EQ(ToUUID(nullptr).status().message(), "pbUuid is nil");
  // Zero is in the list, so an empty field is rejected rather than read as the zero UUID.
  for (size_t n : {0u, 1u, 15u, 17u, 36u}) {
    utils::UUID message;
    message.set_uuid(std::string(n, 'x'));
    EXPECT_EQ(ToUUID(&message).status().message(), "invalid UUID (got " + std::to_string(n) + " bytes)");
  }
}

TEST(FromUUID, AlwaysWritesSixteenBytes) {
  EXPECT_EQ(FromUUID(UUID()).uuid(), std::string(16, '\0'));
  const UUID u = *UUID::Parse("00112233-4455-6677-8899-aabbccddeeff");
  // Each pair of digits in the text becomes one byte, in the same order.
  EXPECT_EQ(FromUUID(u).uuid(),
            std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16));
}

TEST(UuidConversions, RoundTrip) {
  for (const char* text : {"00000000-0000-0000-0000-000000000000", "00112233-4455-6677-8899-aabbccddeeff",
                           "ffffffff-ffff-ffff-ffff-ffffffffffff", "6ba7b810-9dad-11d1-80b4-00c04fd430c8"}) {
    SCOPED_TRACE(text);
    const UUID u = *UUID::Parse(text);
    const utils::UUID message = FromUUID(u);
    absl::StatusOr<UUID> back = ToUUID(&message);
    ASSERT_TRUE(back.ok()) << back.status();
    EXPECT_EQ(*back, u);
  }
}

}  // namespace
}  // namespace kestrun::protobuf
