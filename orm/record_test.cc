/*
 * Tests the record conversions at their edges. It checks that DurationToNanos saturates and that
 * NanosToDuration keeps both signs and round-trips, the column-size limits of EncodeStored and its
 * NULL versus zero-length results, the identifier length rule of IdFromMessage, which value kinds
 * the column readers accept and refuse, and the line format of DescribeTable. Table-driven tests
 * run each row under SCOPED_TRACE so a failure names its row.
 */
#include "orm/record.h"

#include <cstdint>
#include <limits>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace kestrun::orm {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

google::protobuf::Duration MakeDuration(int64_t seconds, int32_t nanos) {
  google::protobuf::Duration d;
  d.set_seconds(seconds);
  d.set_nanos(nanos);
  return d;
}

TEST(OrmDurationToNanos, SaturatesAtTheLimits) {
  struct Case {
    int64_t seconds;
    int32_t nanos;
    int64_t want;
  };
  // 9223372036 s times 1e9 plus 854775807 ns is exactly the int64_t maximum; the next nanosecond
  // must saturate rather than wrap.
  constexpr Case kCases[] = {
      {0, 0, 0},
      {1, 5, 1000000005},
      {-1, -5, -1000000005},
      {0, -1, -1},
      {9223372036, 854775807, kMax},            // the largest count exactly
      {9223372036, 854775808, kMax},            // one past it
      {-9223372036, -854775808, kMin},          // the smallest count exactly
      {-9223372036, -854775809, kMin},
      {10000000000, 0, kMax},                   // wraps to a negative count without saturation
      {-10000000000, 0, kMin},
      {315576000000, 999999999, kMax},          // the longest Duration
      {-315576000000, -999999999, kMin},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.seconds << "s " << c.nanos << "ns");
    EXPECT_EQ(DurationToNanos(MakeDuration(c.seconds, c.nanos)), c.want);
  }
}

TEST(OrmNanosToDuration, BothPartsCarryTheSign) {
  struct Case {
    int64_t nanos;
    int64_t seconds;
    int32_t want_nanos;
  };
  // Each row is also converted back at the end of the loop, so NanosToDuration must produce parts
  // that DurationToNanos turns into the same count.
  constexpr Case kCases[] = {
      {0, 0, 0},
      {1500000000, 1, 500000000},
      {-1500000000, -1, -500000000},
      {-1, 0, -1},
      {-1000000000, -1, 0},
      {kMax, 9223372036, 854775807},
      {kMin, -9223372036, -854775808},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.nanos);
    google::protobuf::Duration d;
    NanosToDuration(c.nanos, d);
    EXPECT_EQ(d.seconds(), c.seconds);
    EXPECT_EQ(d.nanos(), c.want_nanos);
    EXPECT_EQ(DurationToNanos(d), c.nanos);
  }
}

// A stored message whose encoding is exactly `size` bytes (size >= 3).
utils::UUID MessageOfSize(size_t size) {
  utils::UUID m;
  // Tag byte, length varint, payload: find the payload that fills `size`.
  for (size_t payload = size; payload > 0; --payload) {
    m.set_uuid(std::string(payload, 'x'));
    if (m.ByteSizeLong() == size) return m;
  }
  ADD_FAILURE() << "no message of " << size << " bytes";
  return m;
}

TEST(OrmEncodeStored, RefusesEncodingsLongerThanTheColumn) {
  struct Case {
    const char* type;
    size_t size;
    bool fits;
  };
  // Each pair sits on a capacity boundary: 255 and 256 for tinyblob, 65535 and 65536 for blob, and
  // longblob holds what blob refuses.
  constexpr Case kCases[] = {
      {"tinyblob", 255, true}, {"tinyblob", 256, false}, {"blob", 65535, true},
      {"blob", 65536, false},  {"longblob", 65536, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.size);
    const utils::UUID m = MessageOfSize(c.size);
    std::optional<std::string> got;
    absl::Status st = EncodeStored(&m, "start_point", c.type, got);
    if (c.fits) {
      ASSERT_TRUE(st.ok()) << st;
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(got->size(), c.size);
    } else {
      EXPECT_EQ(st.code(), absl::StatusCode::kInvalidArgument);
      // The error must start with the field name passed in and mention the column type.
      EXPECT_THAT(std::string(st.message()), testing::StartsWith("start_point: "));
      EXPECT_THAT(std::string(st.message()), testing::HasSubstr(c.type));
    }
  }
}

TEST(OrmEncodeStored, AbsentIsNullPresentEmptyIsZeroLength) {
  // Preset to a value so the test proves that a null message resets the output to NULL.
  std::optional<std::string> absent = "old";
  ASSERT_TRUE(EncodeStored(nullptr, "f", "blob", absent).ok());
  EXPECT_FALSE(absent.has_value());
  const utils::UUID empty;
  std::optional<std::string> present;
  ASSERT_TRUE(EncodeStored(&empty, "f", "blob", present).ok());
  ASSERT_TRUE(present.has_value());
  EXPECT_EQ(*present, "");
}

TEST(OrmIdFromMessage, AbsentIsZeroWrongLengthIsAnError) {
  // Preset to a nonzero identifier so the test proves that a null message resets it to zero.
  ormtype::UUID id = *ormtype::UUID::Parse("00112233-4455-6677-8899-aabbccddeeff");
  ASSERT_TRUE(IdFromMessage(nullptr, id).ok());
  EXPECT_TRUE(id.IsZero());
  // A present but empty identifier is an error, not zero; only an absent one gives zero.
  for (size_t size : {0, 15, 17}) {
    utils::UUID m;
    m.set_uuid(std::string(size, '\x01'));
    absl::Status st = IdFromMessage(&m, id);
    EXPECT_EQ(st.message(), "invalid UUID (got " + std::to_string(size) + " bytes)");
  }
}

TEST(OrmReadColumns, AcceptWhatTheDatabaseDeliversAndRefuseOtherKinds) {
  bool flag = false;
  ASSERT_TRUE(ReadBoolColumn(int64_t{1}, "flag", flag).ok());  // tinyint(1)
  EXPECT_TRUE(flag);
  int32_t small = 0;
  // 1 << 31 is one past the int32_t maximum.
  EXPECT_EQ(ReadInt32Column(int64_t{1} << 31, "n", small).code(), absl::StatusCode::kOutOfRange);
  // Preset so the test proves that NULL clears the string.
  std::string bytes = "old";
  ASSERT_TRUE(ReadBytesColumn(Value(), "b", bytes).ok());
  EXPECT_EQ(bytes, "");
  std::optional<TimePoint> t = TimePoint{1, 2};
  ASSERT_TRUE(ReadTimeColumn(Value(), "t", t).ok());
  EXPECT_FALSE(t.has_value());
  ormtype::UUID id;
  EXPECT_EQ(ReadIdColumn(Bytes{"short"}, "id", id).code(), absl::StatusCode::kInvalidArgument);
  EXPECT_EQ(ReadTextColumn(int64_t{3}, "name", bytes).message(), "column name: cannot read integer as text");
  EXPECT_EQ(ReadTimeColumn(std::string("2020"), "t", t).message(), "column t: cannot read text as a time");
}

TEST(OrmDescribeTable, PrintsOneLinePerColumnWithTheAttributesPresent) {
  // Fields are in declaration order: field, name, type, default, index, primary key, auto
  // increment, nullable.
  const Column columns[] = {
      {"Id", "id", "binary(16)", "(UUID_TO_BIN(UUID()))", "", true, false, false},
      {"CustomerId", "customer_id", "binary(16)", "", "idx_customer_id", false, false, false},
      {"Seq", "seq", "bigint", "", "", true, true, false},
      {"CreatedAt", "created_at", "datetime(6)", "", "", false, false, true},
  };
  EXPECT_EQ(DescribeTable("zone_infos", "ZoneInfoORM", columns),
            "table zone_infos ZoneInfoORM\n"
            "  column id Id binary(16) default=(UUID_TO_BIN(UUID())) primary_key\n"
            "  column customer_id CustomerId binary(16) index=idx_customer_id\n"
            "  column seq Seq bigint primary_key auto_increment\n"
            "  column created_at CreatedAt datetime(6) nullable\n");
}

}  // namespace
}  // namespace kestrun::orm
