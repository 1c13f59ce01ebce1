// The generated records of orm/testdata/orm_subject.proto: metadata, the
// conversions of every field kind both ways, column values and hooks.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "gmock/gmock.h"
#include "google/protobuf/util/message_differencer.h"
#include "gtest/gtest.h"
#include "orm/record.h"
#include "orm/testing/text_format.h"
#include "orm/testdata/orm_subject.orm.h"
#include "orm/testdata/orm_subject_hooks.h"

namespace orm_test {
namespace {

using ::kestrun::orm::Bytes;
using ::kestrun::orm::Context;
using ::kestrun::orm::DescribeTable;
using ::kestrun::orm::TimePoint;
using ::kestrun::orm::Value;
using ::kestrun::orm::testing::ParseText;
using ::testing::ElementsAre;

// kMax64 and kMin64 are the expected values for the int64 size field at its limits, and for
// durations whose nanosecond count saturates.
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

// `m` with every field but `field` cleared.
Subject OnlyField(const Subject& m, const std::string& field) {
  Subject out = m;
  const google::protobuf::Reflection* r = out.GetReflection();
  const google::protobuf::Descriptor* d = out.GetDescriptor();
  // The copy has every field except the named one cleared through reflection, so
  // MessageDifferencer compares only that field. A name that matches no field leaves an empty
  // message.
  for (int i = 0; i < d->field_count(); ++i) {
    if (d->field(i)->name() != field) r->ClearField(&out, d->field(i));
  }
  return out;
}

// This is a linear search of SubjectORM::Columns() by column name. An unknown name records a
// non-fatal failure and returns 0, so the test keeps running but compares against the first
// column.
size_t ColumnIndex(std::string_view column) {
  auto columns = SubjectORM::Columns();
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == column) return i;
  }
  ADD_FAILURE() << "no column " << column;
  return 0;
}

// Zeros16 is the value an absent identifier converts to.
std::string Zeros16() { return std::string(16, '\0'); }
// The explicit length is needed because the literal starts with a zero byte; building the string
// from the char pointer alone would stop there and give an empty string.
std::string Id16() { return std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16); }

// In this listing the columns appear in alphabetical order of column name, not in field order.
// Fields with capitals keep them in the record member but get snake-case columns, as PBStreamAddr
// does with pb_stream_addr. The repeated levels field has no column. Only id carries a default,
// and only customer_id carries an index.
TEST(OrmGeneratedRecord, TableNamesAndColumns) {
  EXPECT_EQ(SubjectORM::TableName(), "subjects");
  EXPECT_EQ(DescribeTable(SubjectORM::TableName(), "SubjectORM", SubjectORM::Columns()),
            "table subjects SubjectORM\n"
            "  column count Count int\n"
            "  column created_at CreatedAt datetime(6) nullable\n"
            "  column customer_id CustomerId binary(16) index=idx_customer_id\n"
            "  column deleted_at DeletedAt datetime(6) nullable\n"
            "  column desc Desc longtext\n"
            "  column enabled Enabled boolean\n"
            "  column haic_level HAICLevel int\n"
            "  column id Id binary(16) default=(UUID_TO_BIN(UUID())) primary_key\n"
            "  column level Level int\n"
            "  column map_id MapId binary(16)\n"
            "  column member_ids MemberIds blob nullable\n"
            "  column name Name longtext\n"
            "  column note Note text\n"
            "  column order Order int\n"
            "  column pb_stream_addr PBStreamAddr longtext\n"
            "  column payload Payload bytea nullable\n"
            "  column pcd_file_addr PcdFileAddr longtext\n"
            "  column ratio Ratio float\n"
            "  column route Route blob nullable\n"
            "  column size Size bigint\n"
            "  column start_point StartPoint tinyblob nullable\n"
            "  column timeout Timeout bigint nullable\n"
            "  column zone_id ZoneID longtext\n");
  // Unlike Subject, PlainKey's binary key has no default, so an insert must supply it.
  EXPECT_EQ(DescribeTable(PlainKeyORM::TableName(), "PlainKeyORM", PlainKeyORM::Columns()),
            "table plain_keys PlainKeyORM\n"
            "  column id Id binary(16) primary_key\n"
            "  column name Name longtext\n");
  EXPECT_EQ(DescribeTable(TypeKeyORM::TableName(), "TypeKeyORM", TypeKeyORM::Columns()),
            "table type_keys TypeKeyORM\n"
            "  column count Count bigint\n"
            "  column id Id binary(16) primary_key\n");
  // Trace's key is an integer marked auto_increment rather than a binary identifier.
  EXPECT_EQ(DescribeTable(TraceORM::TableName(), "TraceORM", TraceORM::Columns()),
            "table traces TraceORM\n"
            "  column id Id bigint primary_key auto_increment\n"
            "  column summary Summary longtext\n"
            "  column task_id TaskId binary(16) index=idx_task_id\n");
  // Only the table name is checked for this record here; its hooks are exercised by OrmHookTest
  // below.
  EXPECT_EQ(HookedSubjectORM::TableName(), "hooked_subjects");
}

TEST(OrmGeneratedRecord, FileListsItsRecordsInDeclarationOrder) {
  std::vector<std::string> records;
// The file's record macro expands this once per record, passing the record type and its message
// type. The static_assert checks the Message alias at compile time, and the pushes record the
// order of expansion.
#define KESTRUN_TEST_ADD_RECORD(R, M)           \
  static_assert(std::is_same_v<R::Message, M>); \
  records.push_back(std::string(R::TableName()) + " " + M::descriptor()->full_name());
  KESTRUN_ORM_RECORDS_ORM_TESTDATA_ORM_SUBJECT(KESTRUN_TEST_ADD_RECORD)
#undef KESTRUN_TEST_ADD_RECORD
  EXPECT_THAT(records, ElementsAre("subjects orm_test.Subject", "plain_keys orm_test.PlainKey",
                                   "type_keys orm_test.TypeKey", "traces orm_test.Trace",
                                   "hooked_subjects orm_test.HookedSubject"));
}

// One conversion of one field: the message text, the column value ToORM
// gives, and the field as ToPB gives it back (the same text when empty).
struct FieldCase {
  std::string name;
  std::string field;   // message field
  std::string column;
  std::string text;    // the message
  // The value is compared with ==, so its kind matters as well as its content. Text is
  // std::string, binary data is Bytes, integers and enums are int64_t, floats are double, and NULL
  // is a default Value().
  Value want;          // the column's value
  std::string back;    // the field after the round trip, when it differs
};

// For each case: parse the text, convert it with ToORM, and check the single named column. Then
// convert back with ToPB and compare only the named field, since other fields may be normalized,
// for example absent identifiers turning into zeros.
void RunFieldCases(const std::vector<FieldCase>& cases) {
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Subject in = ParseText<Subject>(c.text);
    absl::StatusOr<SubjectORM> record = ToORM(in, Context());
    ASSERT_TRUE(record.ok()) << record.status();
    // Indexing ColumnValues() by the position found in Columns() relies on both lists following
    // the same order.
    EXPECT_EQ(record->ColumnValues()[ColumnIndex(c.column)], c.want);
    absl::StatusOr<Subject> out = record->ToPB(Context());
    ASSERT_TRUE(out.ok()) << out.status();
    // When back is set it is parsed as a whole message, but only its named field takes part in the
    // comparison.
    const Subject want_back = c.back.empty() ? in : ParseText<Subject>(c.back);
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(OnlyField(*out, c.field),
                                                                    OnlyField(want_back, c.field)))
        << "got: " << OnlyField(*out, c.field).ShortDebugString()
        << "\nwant: " << OnlyField(want_back, c.field).ShortDebugString();
  }
}

TEST(OrmGeneratedRecord, Identifiers) {
  // An empty text parses to a message with no id. That id is stored as 16 zero bytes and comes
  // back as a present identifier.
  RunFieldCases({
      {"absent comes back present and zero", "id", "id", "", Bytes{Zeros16()}, R"(id { uuid: "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0" })"},
      {"sixteen bytes", "customer_id", "customer_id",
       R"(customer_id { uuid: "\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff" })", Bytes{Id16()}, ""},
      {"zero stays present", "map_id", "map_id", R"(map_id { uuid: "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0" })",
       Bytes{Zeros16()}, ""},
  });
}

// A present identifier must hold exactly 16 bytes. Size 0 is refused even though an absent
// identifier is accepted as zeros. The message reports the byte count it got.
TEST(OrmGeneratedRecord, IdentifierOfWrongLengthEndsTheConversion) {
  for (size_t size : {0, 15, 17}) {
    SCOPED_TRACE(size);
    Subject m;
    m.mutable_map_id()->set_uuid(std::string(size, '\x07'));
    absl::StatusOr<SubjectORM> record = ToORM(m, Context());
    EXPECT_EQ(record.status().message(), "invalid UUID (got " + std::to_string(size) + " bytes)");
  }
}

// Both int32 and int64 fields are stored as int64_t. The float is widened to double, which holds
// the float maximum exactly. An unset boolean stores false, and text keeps embedded zero bytes and
// escaped quotes.
TEST(OrmGeneratedRecord, TextNumbersAndBooleans) {
  RunFieldCases({
      {"empty text", "name", "name", "", std::string(), ""},
      {"text", "name", "name", R"(name: "zone \"A\" \xc3\xa9")", std::string("zone \"A\" \xc3\xa9"), ""},
      {"text with a zero byte", "note", "note", R"(note: "a\0b")", std::string("a\0b", 3), ""},
      {"reserved word column", "desc", "desc", R"(desc: "d")", std::string("d"), ""},
      {"int32 max", "count", "count", "count: 2147483647", int64_t{2147483647}, ""},
      {"int32 min", "order", "order", "order: -2147483648", int64_t{-2147483648LL}, ""},
      {"int64 max", "size", "size", "size: 9223372036854775807", kMax64, ""},
      {"int64 min", "size", "size", "size: -9223372036854775808", kMin64, ""},
      {"float", "ratio", "ratio", "ratio: -0.25", -0.25, ""},
      {"float max", "ratio", "ratio", "ratio: 3.4028235e38", double{std::numeric_limits<float>::max()}, ""},
      {"true", "enabled", "enabled", "enabled: true", true, ""},
      {"false", "enabled", "enabled", "", false, ""},
      {"capitals in a field name", "PBStreamAddr", "pb_stream_addr", R"(PBStreamAddr: "s3://x")", std::string("s3://x"), ""},
  });
}

// Enumerations are stored as their number, so LEVEL_HIGH is 2. The undeclared 7 and the negative
// -3 survive both directions unchanged.
TEST(OrmGeneratedRecord, Enumerations) {
  RunFieldCases({
      {"declared", "level", "level", "level: LEVEL_HIGH", int64_t{2}, ""},
      {"zero", "level", "level", "", int64_t{0}, ""},
      {"undeclared number kept", "level", "level", "level: 7", int64_t{7}, ""},
      {"negative number kept", "level", "level", "level: -3", int64_t{-3}, ""},
  });
}

// Empty bytes and absent bytes are the same in the message, and both are stored as NULL.
TEST(OrmGeneratedRecord, Bytes) {
  RunFieldCases({
      {"empty is NULL", "payload", "payload", "", Value(), ""},
      {"bytes", "payload", "payload", R"(payload: "\x00\x01\xff")", Bytes{std::string("\x00\x01\xff", 3)}, ""},
  });
}

// TimePoint keeps seconds and nanoseconds apart, so full nanosecond precision and years from 1 to
// 9999 are kept in the record. For example, seconds -1 with nanos 999999999 is one nanosecond
// before 1970.
TEST(OrmGeneratedRecord, TimePoints) {
  RunFieldCases({
      {"absent is NULL", "created_at", "created_at", "", Value(), ""},
      {"epoch stays present", "created_at", "created_at", "created_at {}", TimePoint{0, 0}, ""},
      {"nanoseconds", "created_at", "created_at", "created_at { seconds: 1700000000 nanos: 123456789 }",
       TimePoint{1700000000, 123456789}, ""},
      {"before 1970", "deleted_at", "deleted_at", "deleted_at { seconds: -1 nanos: 999999999 }",
       TimePoint{-1, 999999999}, ""},
      // Outside what a 64-bit nanosecond clock holds (1677 to 2262).
      {"year 1", "created_at", "created_at", "created_at { seconds: -62135596800 }", TimePoint{-62135596800, 0}, ""},
      {"year 1600", "created_at", "created_at", "created_at { seconds: -11676096000 nanos: 1 }",
       TimePoint{-11676096000, 1}, ""},
      {"year 2300", "created_at", "created_at", "created_at { seconds: 10413792000 }", TimePoint{10413792000, 0}, ""},
      {"year 9999", "created_at", "created_at", "created_at { seconds: 253402300799 nanos: 999999999 }",
       TimePoint{253402300799, 999999999}, ""},
  });
}

// A duration is stored as one int64 nanosecond count: 1 s plus 500000000 ns gives 1500000000.
// 10^10 s is 10^19 ns, which is past 9223372036854775807, so it clamps to kMax64. On the way back
// that count splits into 9223372036 s and 854775807 ns.
TEST(OrmGeneratedRecord, Durations) {
  RunFieldCases({
      {"absent is NULL", "timeout", "timeout", "", Value(), ""},
      {"zero stays present", "timeout", "timeout", "timeout {}", int64_t{0}, ""},
      {"positive", "timeout", "timeout", "timeout { seconds: 1 nanos: 500000000 }", int64_t{1500000000}, ""},
      {"negative", "timeout", "timeout", "timeout { seconds: -1 nanos: -500000000 }", int64_t{-1500000000}, ""},
      {"below a second", "timeout", "timeout", "timeout { nanos: -7 }", int64_t{-7}, ""},
      {"too long saturates", "timeout", "timeout", "timeout { seconds: 10000000000 }", kMax64,
       "timeout { seconds: 9223372036 nanos: 854775807 }"},
      {"too short saturates", "timeout", "timeout", "timeout { seconds: -10000000000 }", kMin64,
       "timeout { seconds: -9223372036 nanos: -854775808 }"},
  });
}

// An absent stored message and a present empty one read back alike, but they store differently:
// NULL versus a zero-length Bytes. A present message stores its serialized encoding, which the
// cases compute with SerializeAsString.
TEST(OrmGeneratedRecord, StoredMessages) {
  Point point;
  point.set_x(1.5);
  point.set_label("dock");
  RunFieldCases({
      {"absent is NULL and comes back present and empty", "start_point", "start_point", "", Value(),
       "start_point {}"},
      {"present and empty is a zero-length value", "start_point", "start_point", "start_point {}", Bytes{""}, ""},
      {"encoded", "start_point", "start_point", R"(start_point { x: 1.5 label: "dock" })",
       Bytes{point.SerializeAsString()}, ""},
      {"repeated inside", "route", "route", "route { points { x: 1 } points { y: 2 } }",
       Bytes{ParseText<Subject>("route { points { x: 1 } points { y: 2 } }").route().SerializeAsString()}, ""},
      {"identifier list", "member_ids", "member_ids", R"(member_ids { uuids { uuid: "ab" } })",
       Bytes{std::string("\x0a\x04\x0a\x02" "ab", 6)}, ""},
  });
}

TEST(OrmGeneratedRecord, StoredMessageLongerThanItsColumnIsRefused) {
  // Encoded sizes: a Point with only a label of n bytes takes 2 + n bytes
  // below 128, 3 + n up to 16383, 4 + n above; a Path holding that Point
  // adds its own tag and length.
  struct Case {
    const char* name;
    size_t size;
    bool tiny;  // start_point (tinyblob), else route (blob)
    bool fits;
  };
  // For start_point, the loop reaches 255 with a label of 252 bytes (3 + 252) and 256 with a label
  // of 253 bytes.
  constexpr Case kCases[] = {
      {"tinyblob full", 255, true, true},
      {"tinyblob one over", 256, true, false},
      {"blob full", 65535, false, true},
      {"blob one over", 65536, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Subject m;
    // The loop walks the label length down from the target. The first length whose encoding hits
    // the target exactly stops it.
    for (size_t n = c.size; n > 0; --n) {
      Point p;
      p.set_label(std::string(n, 'x'));
      if (c.tiny) {
        *m.mutable_start_point() = p;
        if (m.start_point().ByteSizeLong() == c.size) break;
      } else {
        *m.mutable_route()->add_points() = p;
        if (m.route().ByteSizeLong() == c.size) break;
        // add_points appends, so the point from this attempt is cleared before the next, shorter
        // label is tried.
        m.mutable_route()->clear_points();
      }
    }
    // This guards against the loop ending without an exact hit, which would test the wrong size.
    ASSERT_EQ(c.tiny ? m.start_point().ByteSizeLong() : m.route().ByteSizeLong(), c.size);
    absl::StatusOr<SubjectORM> record = ToORM(m, Context());
    if (c.fits) {
      ASSERT_TRUE(record.ok()) << record.status();
      EXPECT_EQ((c.tiny ? record->StartPoint : record->Route)->size(), c.size);
    } else {
      // The refusal names the field, the encoded size, the column type and that type's limit.
      EXPECT_EQ(record.status().message(),
                c.tiny ? "start_point: encoding of 256 bytes is longer than its tinyblob column holds (255)"
                       : "route: encoding of 65536 bytes is longer than its blob column holds (65535)");
    }
  }
}

// Text that no column can keep, or that could never be read back, is refused
// by ToORM naming the field; the same text stored as bytes is not text.
TEST(OrmGeneratedRecord, TextNoColumnCanKeepIsRefused) {
  // Both strings are exactly 65535 bytes, the text column's limit: 21845 characters of 3 bytes
  // each give 65535. This shows the limit counts bytes, not characters.
  const std::string k64k(65535, 'x');
  std::string euros;  // 65,535 bytes of three-byte characters
  for (int i = 0; i < 21845; ++i) euros += "\xe2\x82\xac";
  struct Case {
    std::string name;
    std::function<void(Subject&)> set;
    std::string want;  // the error; empty when the text is kept
  };
  // Invalid UTF-8 is refused with the field's path, including nested paths such as
  // start_point.label and indexed paths such as route.points[1].label. Bytes fields are not
  // checked for UTF-8. The limit applies only to note's text column: 65535 bytes plus a 2-byte
  // character gives 65537. Name is longtext, so 65536 bytes is accepted.
  const std::vector<Case> cases = {
      {"invalid byte", [](Subject& m) { m.set_name("ok\xff\xfe"); }, "name: text is not valid UTF-8"},
      {"surrogate", [](Subject& m) { m.set_desc("\xed\xa0\x80"); }, "desc: text is not valid UTF-8"},
      {"overlong", [](Subject& m) { m.set_note("\xc0\xaf"); }, "note: text is not valid UTF-8"},
      {"truncated", [](Subject& m) { m.set_zoneid("\xe2\x82"); }, "ZoneID: text is not valid UTF-8"},
      {"inside a stored message", [](Subject& m) { m.mutable_start_point()->set_label("\x80"); },
       "start_point.label: text is not valid UTF-8"},
      {"inside a repeated stored message",
       [](Subject& m) {
         m.mutable_route()->add_points()->set_label("fine");
         m.mutable_route()->add_points()->set_label("ok\xff\xfe");
       },
       "route.points[1].label: text is not valid UTF-8"},
      {"four-byte character", [](Subject& m) { m.set_name("\xf0\x9f\x98\x80"); }, ""},
      {"valid inside a stored message", [](Subject& m) { m.mutable_route()->add_points()->set_label("\xc3\xa9"); },
       ""},
      {"bytes", [](Subject& m) { m.set_payload("\xff\xfe"); }, ""},
      {"bytes inside a stored message", [](Subject& m) { m.mutable_member_ids()->add_uuids()->set_uuid("\xff"); }, ""},
      {"text column full", [&](Subject& m) { m.set_note(k64k); }, ""},
      {"text column full of multi-byte characters", [&](Subject& m) { m.set_note(euros); }, ""},
      {"text column one over", [&](Subject& m) { m.set_note(k64k + "x"); },
       "note: text of 65536 bytes is longer than its text column holds (65535)"},
      {"text column one character over", [&](Subject& m) { m.set_note(euros + "\xc3\xa9"); },
       "note: text of 65537 bytes is longer than its text column holds (65535)"},
      {"default text column", [&](Subject& m) { m.set_name(k64k + "x"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Subject in;
    c.set(in);
    absl::StatusOr<SubjectORM> record = ToORM(in, Context());
    // A refused case checks the status code and the exact message, then skips the round trip.
    if (!c.want.empty()) {
      EXPECT_EQ(record.status().code(), absl::StatusCode::kInvalidArgument);
      EXPECT_EQ(record.status().message(), c.want);
      continue;
    }
    ASSERT_TRUE(record.ok()) << record.status();
    absl::StatusOr<Subject> out = record->ToPB(Context());
    ASSERT_TRUE(out.ok()) << out.status();
    // Absent stored messages come back present and empty.
    Subject want = in;
    want.mutable_start_point();
    want.mutable_route();
    want.mutable_member_ids();
    want.mutable_id()->set_uuid(Zeros16());
    want.mutable_customer_id()->set_uuid(Zeros16());
    want.mutable_map_id()->set_uuid(Zeros16());
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*out, want));
  }
}

TEST(OrmGeneratedRecord, UndecodableStoredMessageEndsTheConversion) {
  SubjectORM record;
  // This case shows that when Route cannot be parsed, ToPB fails with a message naming the column.
  record.Route = std::string("\x0a\x05\x01", 3);  // a length past the end
  EXPECT_EQ(record.ToPB(Context()).status().message(), "cannot decode route");
}

TEST(OrmGeneratedRecord, RepeatedEnumerationHasNoColumn) {
  // The repeated levels field has no column, so ToORM drops it and ToPB returns it empty. The
  // other fields still round-trip, as name shows.
  for (const kestrun::orm::Column& c : SubjectORM::Columns()) EXPECT_NE(c.name, "levels");
  Subject m = ParseText<Subject>("levels: LEVEL_LOW levels: LEVEL_HIGH name: \"n\"");
  absl::StatusOr<Subject> back = ToORM(m, Context())->ToPB(Context());
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->levels_size(), 0);
  EXPECT_EQ(back->name(), "n");
}

// Every field is set to a nonzero value, so a whole-message round trip needs no normalization.
Subject FullSubject() {
  return ParseText<Subject>(R"(
    id { uuid: "\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff" }
    customer_id { uuid: "\x10\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff" }
    map_id { uuid: "\x20\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff" }
    name: "zone" note: "long note" count: -5 level: LEVEL_LOW size: 1234567890123 ratio: 0.5 enabled: true
    payload: "\x01\x02" created_at { seconds: 1700000000 nanos: 1000 } timeout { seconds: 30 }
    start_point { x: 1 y: 2 label: "a" } route { points { x: 3 } } member_ids { uuids { uuid: "m" } }
    order: 3 desc: "d" PBStreamAddr: "p" pcd_file_addr: "c" HAICLevel: 2 ZoneID: "z"
    deleted_at { seconds: 1700000001 })");
}

TEST(OrmGeneratedRecord, EveryFieldRoundTrips) {
  const Subject in = FullSubject();
  absl::StatusOr<SubjectORM> record = ToORM(in, Context());
  ASSERT_TRUE(record.ok()) << record.status();
  absl::StatusOr<Subject> out = record->ToPB(Context());
  ASSERT_TRUE(out.ok()) << out.status();
  // Exact equality shows that no field is lost or changed when every field is set.
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*out, in)) << out->DebugString();
}

TEST(OrmGeneratedRecord, ColumnValuesRoundTrip) {
  // The default message is included so that NULL column values also pass through SetColumnValues.
  for (const Subject& in : {FullSubject(), Subject()}) {
    SubjectORM record = *ToORM(in, Context());
    SubjectORM back;
    ASSERT_TRUE(back.SetColumnValues(record.ColumnValues()).ok());
    EXPECT_EQ(back.ColumnValues(), record.ColumnValues());
  }
}

TEST(OrmGeneratedRecord, SetColumnValuesChecksCountAndKinds) {
  PlainKeyORM record;
  // The count is checked before any kind: one value for two columns fails first.
  EXPECT_EQ(record.SetColumnValues({Value(Bytes{Id16()})}).message(), "PlainKeyORM has 2 columns, got 1 values");
  // PlainKey's second column is name, and reading an integer into it is refused with the column
  // named.
  EXPECT_EQ(record.SetColumnValues({Value(Bytes{Id16()}), Value(int64_t{1})}).message(),
            "column name: cannot read integer as text");
  // A boolean column may come back as an integer (tinyint(1)); an empty bytes column as NULL.
  SubjectORM subject;
  std::vector<Value> values = subject.ColumnValues();
  // A boolean column accepts an integer here. The default record's payload value is NULL, and it
  // reads back as an empty string.
  values[ColumnIndex("enabled")] = int64_t{1};
  ASSERT_TRUE(subject.SetColumnValues(values).ok());
  EXPECT_TRUE(subject.Enabled);
  EXPECT_EQ(subject.Payload, "");
}

class OrmHookTest : public ::testing::Test {
 protected:
  // Assigning a fresh HookScript clears the calls and errors left by earlier tests, because
  // HookedSubjectScript() returns a shared reference that persists between tests.
  void SetUp() override { HookedSubjectScript() = HookScript(); }
  HookScript& script() { return HookedSubjectScript(); }
  HookedSubject Message() {
    HookedSubject m;
    m.set_name("n");
    return m;
  }
};

TEST_F(OrmHookTest, CalledBeforeAndAfterTheFields) {
  HookedSubjectORM record;
  ASSERT_TRUE(ToORM(Message(), Context(), record).ok());
  HookedSubject back;
  ASSERT_TRUE(record.ToPB(Context(), back).ok());
  // Each Before hook sees the target still empty and each After hook sees it filled, so the hooks
  // run around the field copy.
  EXPECT_THAT(script().calls, ElementsAre("BeforeToORM name=''", "AfterToORM name='n'", "BeforeToPB name=''",
                                          "AfterToPB name='n'"));
}

TEST_F(OrmHookTest, BeforeErrorEndsTheConversion) {
  script().before_to_orm = absl::PermissionDeniedError("no record");
  script().before_to_pb = absl::PermissionDeniedError("no message");
  HookedSubjectORM record;
  // A Before error stops the conversion before any field is copied, so record.Name stays empty.
  // The StatusOr form returns the same error.
  EXPECT_EQ(ToORM(Message(), Context(), record).message(), "no record");
  EXPECT_EQ(record.Name, "");
  EXPECT_EQ(ToORM(Message(), Context()).status().message(), "no record");
  record.Name = "n";
  HookedSubject back;
  EXPECT_EQ(record.ToPB(Context(), back).message(), "no message");
  EXPECT_EQ(back.name(), "");
  EXPECT_FALSE(back.has_id());
  // Only Before hooks appear in the call log: two ToORM calls and one ToPB call, with no After
  // hook after an error.
  EXPECT_THAT(script().calls, ElementsAre("BeforeToORM name=''", "BeforeToORM name=''", "BeforeToPB name=''"));
}

TEST_F(OrmHookTest, AfterErrorIsReturnedWithTheFilledResult) {
  script().after_to_orm = absl::DataLossError("after record");
  script().after_to_pb = absl::DataLossError("after message");
  HookedSubjectORM record;
  EXPECT_EQ(ToORM(Message(), Context(), record).message(), "after record");
  // An After error is returned even though the fields were already copied into the result.
  EXPECT_EQ(record.Name, "n");
  HookedSubject back;
  EXPECT_EQ(record.ToPB(Context(), back).message(), "after message");
  EXPECT_EQ(back.name(), "n");
  EXPECT_TRUE(back.has_id());
  // The StatusOr form of ToPB turns the After error into its status, so its filled message is not
  // returned.
  EXPECT_EQ(record.ToPB(Context()).status().message(), "after message");
}

}  // namespace
}  // namespace orm_test
