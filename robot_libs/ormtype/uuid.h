// The value type of a "binary(16)" identifier column: 16 bytes in RFC 4122
// byte order, the same bytes in memory, in the column and in a utils.UUID
// message.
#ifndef KESTRUN_ROBOT_LIBS_ORMTYPE_UUID_H_
#define KESTRUN_ROBOT_LIBS_ORMTYPE_UUID_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "robot_libs/ormtype/column_type.h"

namespace kestrun::ormtype {

// An SQL expression with the values bound to its placeholders, each a byte
// string.
struct OrmExpr {
  std::string sql;
  std::vector<std::string> args;
};

// The layout family of a UUID, from the high bits of byte 8.
enum class UuidVariant {
  kNCS,        // 0xxx: reserved, NCS backward compatibility
  kRFC4122,    // 10xx
  kMicrosoft,  // 110x: reserved, Microsoft backward compatibility
  kFuture,     // 111x: reserved for future definition
};

// "NCS", "RFC4122", "Microsoft" or "Future".
std::string_view UuidVariantName(UuidVariant variant);

class UUID {
 public:
  static constexpr size_t kSize = 16;
  using Bytes = std::array<uint8_t, kSize>;

  // The all-zero UUID.
  constexpr UUID() : bytes_{} {}
  constexpr explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

  // Exactly 16 raw bytes; any other length is "invalid UUID (got N bytes)".
  static absl::StatusOr<UUID> FromBytes(std::string_view bytes);

  // Parses the text forms of a UUID, hexadecimal digits in either case:
  //   xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx         (36 characters)
  //   {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}       (38)
  //   urn:uuid:xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx (45, prefix in either case)
  //   xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx             (32)
  static absl::StatusOr<UUID> Parse(std::string_view text);

  const Bytes& bytes() const { return bytes_; }
  bool IsZero() const;

  // 36 characters, lower-case hexadecimal groups 8-4-4-4-12.
  std::string String() const;
  // "urn:uuid:" followed by String().
  std::string URN() const;

  // The version number, the high four bits of byte 6.
  int Version() const;
  UuidVariant Variant() const;
  // The 60-bit timestamp of the time-based layout: 100-nanosecond intervals
  // since 1582-10-15 00:00 UTC, read from the time fields whatever the version.
  int64_t Time() const;
  // The 14-bit clock sequence of the time-based layout.
  int ClockSequence() const;
  // The last six bytes.
  std::array<uint8_t, 6> NodeID() const;

  // The 16 raw bytes.
  std::string MarshalBinary() const;
  // Exactly 16 bytes, else "invalid UUID (got N bytes)" and no change.
  absl::Status UnmarshalBinary(std::string_view data);

  std::string MarshalText() const { return String(); }
  // Any text form that Parse takes; on error the value stays as it was.
  absl::Status UnmarshalText(std::string_view text);

  // The JSON string of the 36-character text form.
  std::string MarshalJSON() const;
  // Takes the JSON string of the 36-character text form, or the 16 raw bytes
  // as they were written by earlier versions. Any other input of a length
  // other than the JSON form's is "invalid UUID (got N bytes)". On error the
  // value stays as it was.
  absl::Status UnmarshalJSON(std::string_view data);

  // Reads a column value as the database driver delivers it: NULL or an
  // empty value gives the zero UUID; 16 bytes are the raw value; anything
  // else is parsed as a text form (on error the value stays as it was).
  absl::Status Scan(std::optional<std::string_view> value);

  // The column data type of an identifier.
  std::string OrmDataType() const { return std::string(kUUIDColumnType); }
  // "?" bound to a copy of the 16 bytes.
  OrmExpr OrmValue() const;

  friend bool operator==(const UUID& a, const UUID& b) { return a.bytes_ == b.bytes_; }
  friend bool operator!=(const UUID& a, const UUID& b) { return a.bytes_ != b.bytes_; }
  friend bool operator<(const UUID& a, const UUID& b) { return a.bytes_ < b.bytes_; }

 private:
  Bytes bytes_;
};

}  // namespace kestrun::ormtype

#endif  // KESTRUN_ROBOT_LIBS_ORMTYPE_UUID_H_
