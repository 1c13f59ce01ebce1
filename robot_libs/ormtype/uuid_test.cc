/*
 * Tests the identifier value against one time-based UUID whose text and raw bytes are both written
 * out. It covers every accepted and rejected text form with its exact error, the field accessors,
 * variant decoding, and the binary, JSON, database and SQL conversions. Error cases start from a
 * non-zero value and check that it is unchanged afterwards, which shows that a failed decode
 * writes nothing.
 */
#include "robot_libs/ormtype/uuid.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestrun::ormtype {
namespace {

// A time-based UUID with known fields.
constexpr char kText[] = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
// The same 16 bytes as kText, in text order; FieldsOfATimeBasedValue checks that the two agree.
const std::string kRaw("\x6b\xa7\xb8\x10\x9d\xad\x11\xd1\x80\xb4\x00\xc0\x4f\xd4\x30\xc8", 16);

// Dereferences without a check because kRaw always has 16 bytes, so FromBytes cannot fail.
UUID Known() { return *UUID::FromBytes(kRaw); }

struct ParseCase {
  std::string text;
  const char* want;  // String() of the result, or the error text
  bool ok;
};

TEST(UuidParse, TakesEveryTextFormAndRejectsTheRest) {
  // Upper-case input comes back lower-case. Lengths 0, 35 and 37 fail on length alone. The
  // remaining bad cases have a valid length but a wrong hyphen, digit, delimiter or prefix, and
  // all of them report "invalid UUID format".
  const ParseCase cases[] = {
      {kText, kText, true},
      {"6BA7B810-9DAD-11D1-80B4-00C04FD430C8", kText, true},
      {"{6ba7b810-9dad-11d1-80b4-00c04fd430c8}", kText, true},
      {"urn:uuid:6ba7b810-9dad-11d1-80b4-00c04fd430c8", kText, true},
      {"URN:UUID:6ba7b810-9dad-11d1-80b4-00c04fd430c8", kText, true},
      {"6ba7b8109dad11d180b400c04fd430c8", kText, true},
      {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000", true},
      {"", "invalid UUID length: 0", false},
      {"6ba7b810-9dad-11d1-80b4-00c04fd430c", "invalid UUID length: 35", false},
      {"6ba7b810-9dad-11d1-80b4-00c04fd430c8 ", "invalid UUID length: 37", false},
      {"6ba7b810x9dad-11d1-80b4-00c04fd430c8", "invalid UUID format", false},
      {"6ba7b810-9dad-11d1-80b4-00c04fd430cg", "invalid UUID format", false},
      {"6ba7b810-9dad-11d1-80b4-00c04fd430+8", "invalid UUID format", false},
      {"(6ba7b810-9dad-11d1-80b4-00c04fd430c8)", "invalid UUID format", false},
      {"urn:uuix:6ba7b810-9dad-11d1-80b4-00c04fd430c8", "invalid UUID format", false},
      {"6ba7b8109dad11d180b400c04fd430c-", "invalid UUID format", false},
      {std::string("6ba7b8109dad11d180b400c04fd430c\0", 32), "invalid UUID format", false},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    absl::StatusOr<UUID> got = UUID::Parse(c.text);
    ASSERT_EQ(got.ok(), c.ok) << got.status();
    if (c.ok) {
      EXPECT_EQ(got->String(), c.want);
    } else {
      EXPECT_EQ(got.status().message(), c.want);
    }
  }
}

TEST(Uuid, FieldsOfATimeBasedValue) {
  const UUID u = Known();
  EXPECT_EQ(u.String(), kText);
  EXPECT_EQ(u.URN(), std::string("urn:uuid:") + kText);
  EXPECT_EQ(u.Version(), 1);
  EXPECT_EQ(u.Variant(), UuidVariant::kRFC4122);
  // Traced through Time: 0x1d1 from bytes 6-7 after masking, 0x9dad from bytes 4-5 and 0x6ba7b810
  // from bytes 0-3.
  EXPECT_EQ(u.Time(), 0x1d19dad6ba7b810);
  // Byte 8 is 0x80; masking off its variant bits leaves 0, so only byte 9, 0xb4, remains.
  EXPECT_EQ(u.ClockSequence(), 0xb4);
  EXPECT_EQ(u.NodeID(), (std::array<uint8_t, 6>{0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8}));
  EXPECT_EQ(u.MarshalBinary(), kRaw);
  EXPECT_EQ(u.MarshalText(), kText);
}

TEST(Uuid, VariantFollowsTheHighBitsOfByteEight) {
  const std::pair<uint8_t, UuidVariant> cases[] = {
      {0x00, UuidVariant::kNCS},       {0x7f, UuidVariant::kNCS},      {0x80, UuidVariant::kRFC4122},
      {0xbf, UuidVariant::kRFC4122},   {0xc0, UuidVariant::kMicrosoft}, {0xdf, UuidVariant::kMicrosoft},
      {0xe0, UuidVariant::kFuture},    {0xff, UuidVariant::kFuture},
  };
  for (const auto& [byte, want] : cases) {
    UUID::Bytes bytes{};
    bytes[8] = byte;
    // Fixing byte 6 at 0x4f shows that the version comes from its high four bits, whatever byte 8
    // holds.
    bytes[6] = 0x4f;
    EXPECT_EQ(UUID(bytes).Variant(), want) << int{byte};
    EXPECT_EQ(UUID(bytes).Version(), 4);
  }
  EXPECT_EQ(UuidVariantName(UuidVariant::kRFC4122), "RFC4122");
}

TEST(Uuid, BinaryNeedsSixteenBytes) {
  // 36 is the length of the text form, which shows that text is not accepted as binary.
  for (size_t n : {0u, 15u, 17u, 36u}) {
    UUID u = Known();
    absl::Status st = u.UnmarshalBinary(std::string(n, '\x01'));
    EXPECT_EQ(st.message(), "invalid UUID (got " + std::to_string(n) + " bytes)");
    EXPECT_EQ(u, Known());
  }
  UUID u;
  ASSERT_TRUE(u.UnmarshalBinary(kRaw).ok());
  EXPECT_EQ(u, Known());
}

TEST(UuidJson, WritesTheQuotedText) {
  EXPECT_EQ(Known().MarshalJSON(), "\"6ba7b810-9dad-11d1-80b4-00c04fd430c8\"");
  EXPECT_EQ(UUID().MarshalJSON(), "\"00000000-0000-0000-0000-000000000000\"");
}

struct JsonCase {
  std::string in;
  const char* error;  // nullptr: decodes to Known()
};

TEST(UuidJson, ReadsQuotedTextOrRawBytes) {
  // The unquoted 36-character text, "null" and the quoted 32-digit form are all judged by length
  // alone. Only a correctly quoted 38-byte input with a bad digit reaches the format check.
  const JsonCase cases[] = {
      {"\"6ba7b810-9dad-11d1-80b4-00c04fd430c8\"", nullptr},
      {"\"6BA7B810-9DAD-11D1-80B4-00C04FD430C8\"", nullptr},
      {kRaw, nullptr},
      {kText, "invalid UUID (got 36 bytes)"},
      {"", "invalid UUID (got 0 bytes)"},
      {"null", "invalid UUID (got 4 bytes)"},
      {"\"6ba7b8109dad11d180b400c04fd430c8\"", "invalid UUID (got 34 bytes)"},
      {"\"6ba7b810-9dad-11d1-80b4-00c04fd430cz\"", "invalid UUID format"},
      {"'6ba7b810-9dad-11d1-80b4-00c04fd430c8'", "invalid UUID (got 38 bytes)"},
  };
  for (const JsonCase& c : cases) {
    SCOPED_TRACE(c.in);
    // A non-zero start makes an unchanged value after an error distinguishable from a reset to
    // zero.
    UUID u(UUID::Bytes{1, 2, 3});
    const UUID before = u;
    absl::Status st = u.UnmarshalJSON(c.in);
    if (c.error == nullptr) {
      ASSERT_TRUE(st.ok()) << st;
      EXPECT_EQ(u, Known());
    } else {
      EXPECT_EQ(st.message(), c.error);
      EXPECT_EQ(u, before);
    }
  }
}

TEST(UuidJson, RoundTrips) {
  // The bytes past the third value's brace list stay zero, so it mixes 0xff and 0x00 bytes.
  for (const UUID& u : {UUID(), Known(), UUID(UUID::Bytes{0xff, 0, 0xff, 0, 0xff, 0, 0xff, 0, 0xff})}) {
    // Starts from a different value, so equality shows that UnmarshalJSON overwrote it.
    UUID back(UUID::Bytes{9});
    ASSERT_TRUE(back.UnmarshalJSON(u.MarshalJSON()).ok());
    EXPECT_EQ(back, u);
  }
}

struct ScanCase {
  std::optional<std::string> value;
  const char* error;  // nullptr: success
  UUID want;
};

TEST(UuidScan, ReadsDatabaseValues) {
  // The last two inputs are not NULL, not empty and not 16 bytes long, so they reach Parse and
  // fail on length, leaving the value at its starting {7}.
  const ScanCase cases[] = {
      {std::nullopt, nullptr, UUID()},
      {std::string(), nullptr, UUID()},
      {kRaw, nullptr, Known()},
      {std::string(kText), nullptr, Known()},
      {std::string("6ba7b8109dad11d180b400c04fd430c8"), nullptr, Known()},
      {std::string("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"), nullptr, Known()},
      {std::string("urn:uuid:6ba7b810-9dad-11d1-80b4-00c04fd430c8"), nullptr, Known()},
      {std::string("not a uuid"), "invalid UUID length: 10", UUID(UUID::Bytes{7})},
      {std::string(15, 'a'), "invalid UUID length: 15", UUID(UUID::Bytes{7})},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.value.value_or("(NULL)"));
    UUID u(UUID::Bytes{7});
    std::optional<std::string_view> value;
    // An absent optional string becomes an absent view, which Scan treats as NULL.
    if (c.value) value = *c.value;
    absl::Status st = u.Scan(value);
    if (c.error == nullptr) {
      EXPECT_TRUE(st.ok()) << st;
    } else {
      EXPECT_EQ(st.message(), c.error);
    }
    EXPECT_EQ(u, c.want);
  }
}

TEST(UuidOrm, BindsTheBytesInTextOrder) {
  EXPECT_EQ(UUID().OrmDataType(), "binary(16)");
  const OrmExpr expr = Known().OrmValue();
  EXPECT_EQ(expr.sql, "?");
  ASSERT_EQ(expr.args.size(), 1u);
  ASSERT_EQ(expr.args[0].size(), 16u);
  // The bound bytes keep text order, so the first and last digit pairs of the text appear at the
  // two ends.
  EXPECT_EQ(static_cast<uint8_t>(expr.args[0].front()), 0x6b);  // first two digits of the text
  EXPECT_EQ(static_cast<uint8_t>(expr.args[0].back()), 0xc8);   // last two
  EXPECT_EQ(expr.args[0], kRaw);
  const OrmExpr zero = UUID().OrmValue();
  EXPECT_EQ(zero.args, std::vector<std::string>{std::string(16, '\0')});
}

}  // namespace
}  // namespace kestrun::ormtype
