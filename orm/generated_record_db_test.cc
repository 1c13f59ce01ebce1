// The generated records of orm/testdata/orm_subject.proto against a real
// database server: tables created from the column metadata, messages
// round-tripped through INSERT and SELECT, keys filled by the database.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "google/protobuf/util/message_differencer.h"
#include "gtest/gtest.h"
#include "orm/query.h"
#include "orm/record.h"
#include "orm/testdata/orm_subject.orm.h"
#include "orm/testing/database.h"
#include "orm/testing/ids.h"
#include "orm/testing/text_format.h"
#include "robot_libs/base/status_macros.h"

namespace orm_test {
namespace {

using ::kestrun::orm::Bytes;
using ::kestrun::orm::Context;
using ::kestrun::orm::Query;
using ::kestrun::orm::testing::Database;
namespace db = ::kestrun::orm::testing;
using ::kestrun::orm::testing::IdBytes;
using ::kestrun::orm::testing::ParseText;

class OrmRecordDb : public ::testing::Test {
 protected:
  void SetUp() override {
    absl::StatusOr<std::unique_ptr<Database>> connected = Database::Connect();
    ASSERT_TRUE(connected.ok()) << connected.status();
    db_ = *std::move(connected);
    ASSERT_TRUE(db::CreateTable<SubjectORM>(*db_).ok());
    ASSERT_TRUE(db::CreateTable<PlainKeyORM>(*db_).ok());
    ASSERT_TRUE(db::CreateTable<TypeKeyORM>(*db_).ok());
    ASSERT_TRUE(db::CreateTable<TraceORM>(*db_).ok());
  }

  void InsertSubject(const Subject& m) {
    absl::StatusOr<SubjectORM> record = ToORM(m, Context());
    ASSERT_TRUE(record.ok()) << record.status();
    absl::Status st = db::Insert(*db_, *record);
    ASSERT_TRUE(st.ok()) << st;
  }

  // Inserts `in` and reads the row of its key back as a message.
  absl::StatusOr<Subject> InsertAndReadBack(const Subject& in) {
    KESTRUN_ASSIGN_OR_RETURN(SubjectORM record, ToORM(in, Context()));
    KESTRUN_RETURN_IF_ERROR(db::Insert(*db_, record));
    KESTRUN_ASSIGN_OR_RETURN(std::vector<SubjectORM> rows,
                             db::Select<SubjectORM>(*db_, Query().Where("id = ?", {Bytes{in.id().uuid()}})));
    if (rows.size() != 1) return absl::InternalError(absl::StrCat(rows.size(), " rows of one key"));
    return rows[0].ToPB(Context());
  }

  // The keys' last bytes of the subjects that `where` selects.
  std::set<int> SubjectKeys(const Query& where) {
    absl::StatusOr<std::vector<SubjectORM>> rows = db::Select<SubjectORM>(*db_, where);
    EXPECT_TRUE(rows.ok()) << rows.status();
    std::set<int> keys;
    if (rows.ok()) {
      for (const SubjectORM& r : *rows) keys.insert(r.Id.bytes()[15]);
    }
    return keys;
  }

  std::unique_ptr<Database> db_;
};

TEST_F(OrmRecordDb, MessagesRoundTripThroughTheDatabase) {
  // The column keeps microseconds, so the times here have no finer part.
  const std::vector<std::string> cases = {
      // Every field set.
      R"(id @1
         customer_id { uuid: "\x10\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff" }
         map_id { uuid: "\x20\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff" }
         name: "zone \xc3\xa9" note: "a\0b" count: -2147483648 level: LEVEL_HIGH size: 9223372036854775807
         ratio: 0.5 enabled: true payload: "\x00\x01\xff"
         created_at { seconds: 1700000000 nanos: 123456000 } timeout { seconds: 10000000000 }
         start_point { x: 1 y: 2 label: "dock" } route { points { x: 3 } points { y: 4 } }
         member_ids { uuids { uuid: "m" } }
         order: 3 desc: "d" PBStreamAddr: "p" pcd_file_addr: "c" HAICLevel: 2 ZoneID: "z"
         deleted_at { seconds: 1700000001 })",
      // Nothing but the key: NULL columns, zero identifiers, empty stored messages.
      R"(id @2)",
      // Undeclared enumeration number, negative duration, the ends of the datetime range.
      R"(id @3 level: 99 timeout { seconds: -1 nanos: -500000000 }
         created_at { seconds: -30610224000 } deleted_at { seconds: 253402300799 nanos: 999999000 }
         start_point {} size: -9223372036854775808)",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    const Subject in = ParseText<Subject>(text);
    absl::StatusOr<Subject> out = InsertAndReadBack(in);
    ASSERT_TRUE(out.ok()) << out.status();

    // What comes back differs only where the conversions say so: absent
    // identifiers come back zero, absent stored messages empty, and a
    // duration beyond the 64-bit count saturated.
    Subject want = in;
    for (utils::UUID* id : {want.mutable_id(), want.mutable_customer_id(), want.mutable_map_id()}) {
      if (id->uuid().empty()) id->set_uuid(std::string(16, '\0'));
    }
    want.mutable_start_point();
    want.mutable_route();
    want.mutable_member_ids();
    if (in.timeout().seconds() == 10000000000) {
      want.mutable_timeout()->set_seconds(9223372036);
      want.mutable_timeout()->set_nanos(854775807);
    }
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*out, want))
        << "got: " << out->ShortDebugString() << "\nwant: " << want.ShortDebugString();
  }
}

TEST_F(OrmRecordDb, NullsAndZeroLengthValuesAreStoredAsTheRecordSays) {
  InsertSubject(ParseText<Subject>(R"(id @1)"));
  InsertSubject(ParseText<Subject>(R"(id @2 start_point {} payload: "x"
                                created_at {} timeout {})"));
  // An absent stored message is NULL, a present empty one a zero-length value.
  EXPECT_EQ(SubjectKeys(Query().Where("start_point IS NULL")), std::set<int>({1}));
  EXPECT_EQ(SubjectKeys(Query().Where("LENGTH(start_point) = 0")), std::set<int>({2}));
  // Empty bytes, absent times and durations are NULL; zero ones are not.
  EXPECT_EQ(SubjectKeys(Query().Where("payload IS NULL")), std::set<int>({1}));
  EXPECT_EQ(SubjectKeys(Query().Where("created_at IS NULL")), std::set<int>({1}));
  EXPECT_EQ(SubjectKeys(Query().Where("timeout IS NULL")), std::set<int>({1}));
  // An absent identifier is 16 zero bytes, never NULL.
  EXPECT_EQ(SubjectKeys(Query().Where("customer_id = ?", {Bytes{std::string(16, '\0')}})), std::set<int>({1, 2}));
}

TEST_F(OrmRecordDb, ConditionsSelectRowsByRecordColumns) {
  InsertSubject(ParseText<Subject>(R"(id @1 name: "a_1" order: 1 level: LEVEL_LOW)"));
  InsertSubject(ParseText<Subject>(R"(id @2 name: "ab1" order: 2 level: LEVEL_HIGH)"));
  InsertSubject(ParseText<Subject>(R"(id @3 name: "c" order: 3 level: LEVEL_HIGH)"));
  EXPECT_EQ(SubjectKeys(Query().Where("`order` > ?", {int64_t{1}}).Where("level = ?", {int64_t{LEVEL_HIGH}})),
            std::set<int>({2, 3}));
  EXPECT_EQ(SubjectKeys(Query().Where("name LIKE ? OR `order` = ?", {std::string("%a_%"), int64_t{3}})
                            .Where("level = ?", {int64_t{LEVEL_HIGH}})),
            std::set<int>({2, 3}));
  EXPECT_EQ(SubjectKeys(Query().Where("id IN ?", {kestrun::orm::List{{Bytes{IdBytes(1)}, Bytes{IdBytes(3)}}}})),
            std::set<int>({1, 3}));
}

TEST_F(OrmRecordDb, DatabaseDefaultFillsAnOmittedKey) {
  Subject m = ParseText<Subject>(R"(name: "generated")");
  SubjectORM record = *ToORM(m, Context());
  ASSERT_TRUE(db::Insert(*db_, record, {"id"}).ok());
  ASSERT_TRUE(db::Insert(*db_, record, {"id"}).ok());
  absl::StatusOr<std::vector<SubjectORM>> rows = db::Select<SubjectORM>(*db_);
  ASSERT_TRUE(rows.ok()) << rows.status();
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_FALSE((*rows)[0].Id.IsZero());
  EXPECT_NE((*rows)[0].Id, (*rows)[1].Id);
  EXPECT_EQ((*rows)[0].Id.Version(), 1);  // the server's UUID() is time-based
  EXPECT_EQ((*rows)[0].ToPB(Context())->name(), "generated");
}

TEST_F(OrmRecordDb, KeysWithoutDefaultMustBeGiven) {
  PlainKey plain;
  plain.set_name("p");
  EXPECT_FALSE(db::Insert(*db_, *ToORM(plain, Context()), {"id"}).ok());
  TypeKey typed;
  EXPECT_FALSE(db::Insert(*db_, *ToORM(typed, Context()), {"id"}).ok());
  plain.mutable_id()->set_uuid(IdBytes(7));
  ASSERT_TRUE(db::Insert(*db_, *ToORM(plain, Context())).ok());
  absl::StatusOr<std::vector<PlainKeyORM>> rows = db::Select<PlainKeyORM>(*db_);
  ASSERT_TRUE(rows.ok()) << rows.status();
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(rows->front().Id.MarshalBinary(), IdBytes(7));
}

TEST_F(OrmRecordDb, AutoIncrementKeyCountsUp) {
  Trace t;
  t.set_summary("first");
  ASSERT_TRUE(db::Insert(*db_, *ToORM(t, Context()), {"id"}).ok());
  t.set_summary("second");
  ASSERT_TRUE(db::Insert(*db_, *ToORM(t, Context()), {"id"}).ok());
  absl::StatusOr<std::vector<TraceORM>> rows = db::Select<TraceORM>(*db_);
  ASSERT_TRUE(rows.ok()) << rows.status();
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].Id, 1);
  EXPECT_EQ((*rows)[0].Summary, "first");
  EXPECT_EQ((*rows)[1].Id, 2);
}

TEST_F(OrmRecordDb, TinyblobHoldsWhatTheRecordAllows) {
  Subject m = ParseText<Subject>(R"(id @1)");
  m.mutable_start_point()->set_label(std::string(252, 'x'));  // 255 bytes encoded
  ASSERT_EQ(m.start_point().ByteSizeLong(), 255u);
  InsertSubject(m);
  absl::StatusOr<std::vector<SubjectORM>> rows = db::Select<SubjectORM>(*db_);
  ASSERT_TRUE(rows.ok()) << rows.status();
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].ToPB(Context())->start_point().label(), std::string(252, 'x'));
  // One byte more is what ToORM refuses; the strict server would refuse it too.
  SubjectORM record = (*rows)[0];
  record.Id = *kestrun::ormtype::UUID::FromBytes(IdBytes(2));
  record.StartPoint = std::string(256, 'x');
  EXPECT_FALSE(db::Insert(*db_, record).ok());
}

TEST_F(OrmRecordDb, TextColumnHoldsWhatTheRecordAllows) {
  std::string euros;  // 65,535 bytes of three-byte characters
  for (int i = 0; i < 21845; ++i) euros += "\xe2\x82\xac";
  struct Case {
    const char* name;
    std::string note;
  };
  const Case kCases[] = {
      {"full of one-byte characters", std::string(65535, 'x')},
      {"full of three-byte characters", euros},
      {"one to four bytes a character", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
  };
  int key = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Subject in;
    in.mutable_id()->set_uuid(IdBytes(++key));
    in.set_note(c.note);
    in.set_name(c.note);
    in.mutable_start_point()->set_label("\xf0\x9f\x98\x80");
    absl::StatusOr<Subject> out = InsertAndReadBack(in);
    ASSERT_TRUE(out.ok()) << out.status();
    EXPECT_EQ(out->note(), c.note);
    EXPECT_EQ(out->name(), c.note);
    EXPECT_EQ(out->start_point().label(), in.start_point().label());
  }
  // One byte more is what ToORM refuses; the strict server would refuse it too.
  SubjectORM record = *ToORM(Subject(), Context());
  record.Id = *kestrun::ormtype::UUID::FromBytes(IdBytes(++key));
  record.Note = std::string(65536, 'x');
  EXPECT_FALSE(db::Insert(*db_, record).ok());
}

}  // namespace
}  // namespace orm_test
