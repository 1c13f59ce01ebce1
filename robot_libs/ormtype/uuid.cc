/*
 * Implements the 16-byte identifier value: parsing its four text forms, rendering the lower-case
 * hyphenated form, reading the fields of the time-based layout, and converting to and from binary,
 * text, JSON and database values. Decoding goes through FromBytes, Parse or ParseHyphenated. The
 * member setters assign *this only after one of these succeeds, so a failed call leaves the value
 * as it was. Reading and writing text share kTextOffsets, so both agree on where each byte's two
 * digits sit.
 */
#include "robot_libs/ormtype/uuid.h"

#include <cstring>

#include "absl/strings/str_cat.h"

namespace kestrun::ormtype {
namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr std::string_view kUrnPrefix = "urn:uuid:";
// Where each byte's two digits start in the 36-character form.
constexpr int kTextOffsets[UUID::kSize] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

// FromBytes, UnmarshalBinary and UnmarshalJSON all use this, so every wrong length gives the same
// text; for example, 15 bytes gives "invalid UUID (got 15 bytes)".
absl::Status WrongByteCount(size_t n) {
  return absl::InvalidArgumentError(absl::StrCat("invalid UUID (got ", n, " bytes)"));
}

// Returns -1 for any character that is not a hexadecimal digit, so HexByte can reject both digits
// with one test.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the byte written as two hexadecimal digits at text[at].
bool HexByte(std::string_view text, size_t at, uint8_t& out) {
  // There is no bounds check here: callers keep at + 1 inside text, which the fixed lengths
  // checked in Parse and ParseHyphenated guarantee.
  const int hi = HexValue(text[at]);
  const int lo = HexValue(text[at + 1]);
  if (hi < 0 || lo < 0) return false;
  // Example: "b4" gives hi 11 and lo 4, so the byte is 11 * 16 + 4 = 0xb4.
  out = static_cast<uint8_t>(hi << 4 | lo);
  return true;
}

// The URN prefix, letters in either case.
bool HasUrnPrefix(std::string_view text) {
  if (text.size() < kUrnPrefix.size()) return false;
  for (size_t i = 0; i < kUrnPrefix.size(); ++i) {
    char c = text[i];
    // Only ASCII capitals are folded, so "URN:UUID:" matches, while every other character must
    // equal the prefix exactly.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kUrnPrefix[i]) return false;
  }
  return true;
}

// Expects exactly 36 characters, and Parse and UnmarshalJSON pass only slices of that length. The
// hyphens at 8, 13, 18 and 23 are checked first, then the 32 digits are read at kTextOffsets,
// which skip those positions.
absl::StatusOr<UUID> ParseHyphenated(std::string_view text) {
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
    return absl::InvalidArgumentError("invalid UUID format");
  }
  UUID::Bytes bytes;
  for (size_t i = 0; i < UUID::kSize; ++i) {
    if (!HexByte(text, kTextOffsets[i], bytes[i])) return absl::InvalidArgumentError("invalid UUID format");
  }
  return UUID(bytes);
}

}  // namespace

std::string_view UuidVariantName(UuidVariant variant) {
  switch (variant) {
    case UuidVariant::kNCS: return "NCS";
    case UuidVariant::kRFC4122: return "RFC4122";
    case UuidVariant::kMicrosoft: return "Microsoft";
    case UuidVariant::kFuture: return "Future";
  }
  // Reached only by a value outside the four enumerators.
  return "Future";
}

absl::StatusOr<UUID> UUID::FromBytes(std::string_view bytes) {
  if (bytes.size() != kSize) return WrongByteCount(bytes.size());
  Bytes out;
  std::memcpy(out.data(), bytes.data(), kSize);
  return UUID(out);
}

absl::StatusOr<UUID> UUID::Parse(std::string_view text) {
  // The length alone picks the form, and any other length fails before a character is read; for
  // example, 37 gives "invalid UUID length: 37".
  switch (text.size()) {
    case 36:
      return ParseHyphenated(text);
    case 38:
      if (text.front() != '{' || text.back() != '}') return absl::InvalidArgumentError("invalid UUID format");
      // Drops the braces and parses the 36 characters between them.
      return ParseHyphenated(text.substr(1, 36));
    case 45:
      if (!HasUrnPrefix(text)) {
        return absl::InvalidArgumentError("invalid UUID format");
      }
      // substr(9) leaves exactly the 36 characters after the prefix.
      return ParseHyphenated(text.substr(kUrnPrefix.size()));
    case 32: {
      Bytes bytes;
      for (size_t i = 0; i < kSize; ++i) {
        // The 32-digit form has no hyphens, so byte i is read straight from positions 2i and 2i+1.
        if (!HexByte(text, 2 * i, bytes[i])) return absl::InvalidArgumentError("invalid UUID format");
      }
      return UUID(bytes);
    }
    default:
      return absl::InvalidArgumentError(absl::StrCat("invalid UUID length: ", text.size()));
  }
}

bool UUID::IsZero() const {
  for (uint8_t b : bytes_) {
    if (b != 0) return false;
  }
  return true;
}

std::string UUID::String() const {
  // Filling with '-' first leaves the four hyphen positions set, because the loop writes only the
  // digit positions.
  std::string out(36, '-');
  for (size_t i = 0; i < kSize; ++i) {
    out[kTextOffsets[i]] = kHex[bytes_[i] >> 4];
    out[kTextOffsets[i] + 1] = kHex[bytes_[i] & 0xF];
  }
  return out;
}

std::string UUID::URN() const { return std::string(kUrnPrefix) + String(); }

int UUID::Version() const { return bytes_[6] >> 4; }

UuidVariant UUID::Variant() const {
  const uint8_t b = bytes_[8];
  // Masks of growing width test the high bits in order. For example, 0xbf fails the first test
  // because bit 7 is set, then matches 10xx under 0xC0, giving RFC4122.
  if ((b & 0x80) == 0) return UuidVariant::kNCS;
  if ((b & 0xC0) == 0x80) return UuidVariant::kRFC4122;
  if ((b & 0xE0) == 0xC0) return UuidVariant::kMicrosoft;
  return UuidVariant::kFuture;
}

int64_t UUID::Time() const {
  // time_low (bytes 0-3), time_mid (4-5), time_hi (low 12 bits of 6-7).
  const uint64_t low = uint64_t{bytes_[0]} << 24 | uint64_t{bytes_[1]} << 16 | uint64_t{bytes_[2]} << 8 | bytes_[3];
  const uint64_t mid = uint64_t{bytes_[4]} << 8 | bytes_[5];
  const uint64_t high = (uint64_t{bytes_[6]} << 8 | bytes_[7]) & 0x0FFF;
  // Example: bytes 6-7 are 0x11d1, masked to 0x1d1; with mid 0x9dad and low 0x6ba7b810 they
  // combine to 0x1d19dad6ba7b810. The version nibble is dropped by the mask.
  return static_cast<int64_t>(high << 48 | mid << 32 | low);
}

// The two high bits of byte 8 belong to the variant and are masked off, so 0x80 followed by 0xb4
// gives 0xb4.
int UUID::ClockSequence() const { return (bytes_[8] & 0x3F) << 8 | bytes_[9]; }

std::array<uint8_t, 6> UUID::NodeID() const {
  std::array<uint8_t, 6> node;
  std::memcpy(node.data(), bytes_.data() + 10, node.size());
  return node;
}

std::string UUID::MarshalBinary() const {
  return std::string(reinterpret_cast<const char*>(bytes_.data()), kSize);
}

absl::Status UUID::UnmarshalBinary(std::string_view data) {
  absl::StatusOr<UUID> parsed = FromBytes(data);
  if (!parsed.ok()) return parsed.status();
  *this = *parsed;
  return absl::OkStatus();
}

absl::Status UUID::UnmarshalText(std::string_view text) {
  absl::StatusOr<UUID> parsed = Parse(text);
  if (!parsed.ok()) return parsed.status();
  *this = *parsed;
  return absl::OkStatus();
}

std::string UUID::MarshalJSON() const { return "\"" + String() + "\""; }

absl::Status UUID::UnmarshalJSON(std::string_view data) {
  // Length 16 is tested first, so any 16 bytes are taken as raw, whatever they contain.
  if (data.size() == kSize) return UnmarshalBinary(data);
  // Only double quotes around 36 characters qualify; a 38-byte input with other delimiters falls
  // through to the byte-count error.
  if (data.size() == 38 && data.front() == '"' && data.back() == '"') {
    absl::StatusOr<UUID> parsed = ParseHyphenated(data.substr(1, 36));
    if (!parsed.ok()) return parsed.status();
    *this = *parsed;
    return absl::OkStatus();
  }
  return WrongByteCount(data.size());
}

absl::Status UUID::Scan(std::optional<std::string_view> value) {
  // NULL and an empty value both reset the value to the zero UUID rather than failing.
  if (!value.has_value() || value->empty()) {
    *this = UUID();
    return absl::OkStatus();
  }
  if (value->size() == kSize) return UnmarshalBinary(*value);
  return UnmarshalText(*value);
}

// One placeholder bound to the raw bytes, matching the binary(16) column.
OrmExpr UUID::OrmValue() const { return OrmExpr{"?", {MarshalBinary()}}; }

}  // namespace kestrun::ormtype
