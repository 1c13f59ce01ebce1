// Conditions rendered by the query handle, run against a real database
// server, and values round-tripped through prepared statements.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/str_format.h"
#include "orm/notation.h"
#include "orm/query.h"
#include "orm/record.h"
#include "orm/testing/database.h"
#include "orm/testing/ids.h"

namespace kestrun::orm {
namespace {

using ::testing::HasSubstr;
using testing::Database;
using testing::IdMessage;

// A table shaped like the records': a generated key, an indexed identifier,
// text, numbers, a reserved word as column name, times with a deletion mark.
constexpr Column kItems[] = {
    {"Id", "id", "binary(16)", "(UUID_TO_BIN(UUID()))", "", true},
    {"Code", "code", "text", "", ""},
    {"CreatedAt", "created_at", "datetime(6)", "", "", false, false, true},
    {"CustomerId", "customer_id", "binary(16)", "", "idx_customer_id"},
    {"DeletedAt", "deleted_at", "datetime(6)", "", "", false, false, true},
    {"Kind", "kind", "int", "", ""},
    {"Name", "name", "longtext", "", ""},
    {"Order", "order", "int", "", ""},
};
constexpr std::string_view kItemTable = "items";

// nanos defaults to 0, so whole-second bounds read plainly.
google::protobuf::Timestamp Time(int64_t seconds, int32_t nanos = 0) {
  google::protobuf::Timestamp t;
  t.set_seconds(seconds);
  t.set_nanos(nanos);
  return t;
}

constexpr int64_t kDay = 86400;
constexpr int64_t kT0 = 1700000000;  // 2023-11-14T22:13:20Z

// One seed row before conversion. key and customer become identifiers through IdMessage, with
// customers offset by 100 so that the two kinds of identifier use different numbers. created is
// added to kT0, and deleted sets a deletion time.
struct Item {
  int key;
  int customer;
  const char* name;
  const char* code;
  int64_t kind;
  int64_t order;
  int64_t created;  // seconds after kT0
  bool deleted;
};

// Customer 1 owns items 1 to 4, customer 2 items 5 and 6: the OR cases
// below match items of both customers.
constexpr Item kSeed[] = {
    {1, 1, "abc", "K-1", 1, 10, 0, false},          //
    {2, 1, "axc", "K-2", 2, 20, kDay, false},       //
    {3, 1, "ac", "Z-3", 2, 30, 2 * kDay, true},     //
    {4, 1, "a%c", "K-4", 1, 40, 3 * kDay, false},   //
    {5, 2, "abc", "K-5", 1, 50, kDay, false},       //
    {6, 2, "zzz", "abc", 2, 60, 2 * kDay, false},   //
};

class OrmQueryDb : public ::testing::Test {
 protected:
  // Runs once for the whole suite: it connects, creates the items table and inserts every kSeed
  // row. All TEST_F cases share this one database and rely on those rows staying as seeded.
  static void SetUpTestSuite() {
    absl::StatusOr<std::unique_ptr<Database>> db = Database::Connect();
    ASSERT_TRUE(db.ok()) << db.status();
    db_ = std::move(*db);
    ASSERT_TRUE(db_->CreateTable(kItemTable, kItems).ok());
    for (const Item& item : kSeed) {
      // Values follow kItems column order: id, code, created_at, customer_id, deleted_at, kind,
      // name, order. created_at carries an extra 250000000 nanoseconds, which the microsecond case
      // bounds from just below.
      const std::vector<Value> row = {
          IdValue(IdMessage(item.key)),
          std::string(item.code),
          TimeValue(Time(kT0 + item.created, 250000000)),
          IdValue(IdMessage(100 + item.customer)),
          item.deleted ? TimeValue(Time(kT0 + 9 * kDay)) : Value(),
          item.kind,
          std::string(item.name),
          item.order,
      };
      absl::Status st = db_->Insert(kItemTable, kItems, row);
      ASSERT_TRUE(st.ok()) << st;
    }
  }
  // Destroys the shared Database after the last test of the suite.
  static void TearDownTestSuite() { db_.reset(); }

  // The keys (last id byte) of the rows that `q` selects, in key order.
  static std::vector<int> Keys(const Query& q) {
    // row[0] is the id column, the first of kItems. Its last byte, read as unsigned so values
    // above 127 stay positive, is the key the expectations list.
    absl::StatusOr<std::vector<std::vector<Value>>> rows = db_->Select(kItemTable, kItems, q);
    EXPECT_TRUE(rows.ok()) << rows.status();
    std::vector<int> keys;
    // The EXPECT above already records a failed select; the empty list then also fails the
    // comparison unless the case wanted no rows.
    if (!rows.ok()) return keys;
    for (const std::vector<Value>& row : *rows) {
      const std::string& id = std::get<Bytes>(row[0]).data;
      keys.push_back(static_cast<unsigned char>(id.back()));
    }
    return keys;
  }

  static std::unique_ptr<Database> db_;
};

// Stays null until SetUpTestSuite connects.
std::unique_ptr<Database> OrmQueryDb::db_;

// A negative key stands for an identifier left empty, which IdList binds as zero-length Bytes. The
// case {6, -1, 1} therefore still finds only rows 1 and 6.
google::protobuf::RepeatedPtrField<::utils::UUID> Ids(std::vector<int> keys) {
  google::protobuf::RepeatedPtrField<::utils::UUID> ids;
  for (int k : keys) *ids.Add() = k < 0 ? ::utils::UUID() : IdMessage(k);
  return ids;
}

// Splices the customer's identifier into the text as a literal, with the seed's +100 offset, so
// the condition has no placeholder and takes no values.
std::string CustomerIs(int customer) {
  return absl::StrFormat("customer_id = %s", IdLiteral(IdMessage(100 + customer)));
}

struct SelectCase {
  const char* name;
  Query query;
  std::vector<int> want;
};

TEST_F(OrmQueryDb, ConditionsSelectTheExpectedRows) {
  // Where returns a new Query, so none keeps no conditions and every case builds on it afresh.
  const Query none;
  // The LIKE cases trace over the names abc, axc, ac, a%c, abc, zzz. "%a_c%" needs one character
  // between a and c, so it skips "ac" and gives 1, 2, 4, 5. "%a\%c%" needs a literal percent sign,
  // so it gives only 4.
  const SelectCase cases[] = {
      {"no condition", none, {1, 2, 3, 4, 5, 6}},
      {"identifier literal", none.Where(CustomerIs(2)), {5, 6}},
      {"bound identifier", none.Where("customer_id = ?", {IdValue(IdMessage(101))}), {1, 2, 3, 4}},
      {"empty identifier literal matches nothing", none.Where(absl::StrFormat("customer_id = %s", IdLiteral({}))), {}},
      {"list of two", none.Where("id IN ?", {IdList(Ids({5, 2}))}), {2, 5}},
      {"list of three with an absent element", none.Where("id IN ?", {IdList(Ids({6, -1, 1}))}), {1, 6}},
      {"empty list", none.Where("id IN ?", {IdList(Ids({}))}), {}},
      {"empty list beside another condition", none.Where(CustomerIs(1)).Where("id IN ?", {IdList(Ids({}))}), {}},
      {"written parentheses", none.Where("id in (?)", {IdList(Ids({3, 4}))}), {3, 4}},
      {"written parentheses, empty list", none.Where("id in (?)", {IdList(Ids({}))}), {}},
      // Unparenthesised, "customer = 1 AND name LIKE p OR code LIKE p" would
      // also return item 6 of customer 2, whose code matches.
      {"OR beside an AND-ed condition does not leak",
       none.Where(CustomerIs(1)).Where("name LIKE ? OR code LIKE ?", {Pattern("abc"), Pattern("abc")}),
       {1}},
      {"OR alone", none.Where("name LIKE ? OR code LIKE ?", {Pattern("abc"), Pattern("abc")}), {1, 5, 6}},
      {"underscore matches one character", none.Where("name LIKE ?", {Pattern("a_c")}), {1, 2, 4, 5}},
      {"percent matches any run", none.Where("name LIKE ?", {Pattern("a%c")}), {1, 2, 3, 4, 5}},
      {"backslash escapes a wildcard", none.Where("name LIKE ?", {Pattern("a\\%c")}), {4}},
      {"backslash escapes any character", none.Where("name LIKE ?", {Pattern("a\\b")}), {1, 5}},
      // "%a\%" asks for names that end in "a%".
      {"trailing backslash escapes the closing percent", none.Where("name LIKE ?", {Pattern("a\\")}), {}},
      {"pattern text with a quote is bound, not spliced", none.Where("name LIKE ?", {Pattern("' OR 1=1 -- ")}), {}},
      {"number in the text", none.Where(absl::StrFormat("kind = %d", 2)), {2, 3, 6}},
      {"reserved word column", none.Where("`order` >= ?", {int64_t{40}}), {4, 5, 6}},
      {"time bounds",
       none.Where("created_at >= ?", {TimeValue(Time(kT0 + kDay))}).Where("created_at < ?", {TimeValue(Time(kT0 + 2 * kDay))}),
       {2, 5}},
      {"time bound to the microsecond", none.Where("created_at > ?", {TimeValue(Time(kT0 + 3 * kDay, 249999000))}), {4}},
      {"deletion mark", none.Where(CustomerIs(1)).Where("deleted_at IS NULL").Where("kind = ?", {int64_t{2}}), {2}},
  };
  // Time bounds: with the seed's quarter second, items 2 and 5 sit at kT0+kDay+0.25 s and pass
  // both bounds, while items 3 and 6 at 2*kDay+0.25 s fail the upper one. For the microsecond
  // case, only item 4 at 3*kDay+0.250000 s lies above 3*kDay+0.249999 s. For the deletion mark,
  // customer 1 has kind 2 in items 2 and 3, and item 3 is deleted.
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The vector comparison is order-sensitive, so each want list is written in ascending key
    // order, the order Keys yields.
    EXPECT_EQ(Keys(c.query), c.want);
  }
}

TEST_F(OrmQueryDb, KeyDefaultFillsAnOmittedIdentifier) {
  const std::vector<Value> row = {IdValue(IdMessage(0)), std::string("c"), Value(), IdValue(IdMessage(103)),
                                  Value(),               int64_t{0},       std::string("n"), int64_t{0}};
  // A separate table keeps these extra rows out of items, whose exact contents the select cases
  // depend on.
  ASSERT_TRUE(db_->CreateTable("generated", kItems).ok());
  for (int i = 0; i < 2; ++i) {
    // The {"id"} argument leaves id out of the insert, as the test name says, so the column
    // default UUID_TO_BIN(UUID()) supplies each key.
    absl::Status st = db_->Insert("generated", kItems, row, {"id"});
    ASSERT_TRUE(st.ok()) << st;
  }
  absl::StatusOr<std::vector<std::vector<Value>>> rows = db_->Select("generated", kItems);
  ASSERT_TRUE(rows.ok()) << rows.status();
  ASSERT_EQ(rows->size(), 2u);
  const std::string& a = std::get<Bytes>((*rows)[0][0]).data;
  const std::string& b = std::get<Bytes>((*rows)[1][0]).data;
  EXPECT_EQ(a.size(), 16u);
  EXPECT_EQ(b.size(), 16u);
  // A key that is neither all zero nor equal to the other shows that two fresh keys were
  // generated, not a filled or repeated value.
  EXPECT_NE(a, std::string(16, '\0'));
  EXPECT_NE(a, b);
}

// A plain TEST without the fixture, so it opens and keeps its own connection.
TEST(OrmDatabase, ServerRunsInStrictMode) {
  absl::StatusOr<std::unique_ptr<Database>> db = Database::Connect();
  ASSERT_TRUE(db.ok()) << db.status();
  absl::StatusOr<std::string> mode = (*db)->SqlMode();
  ASSERT_TRUE(mode.ok()) << mode.status();
  EXPECT_THAT(*mode, HasSubstr("STRICT_TRANS_TABLES"));

  // Strictness shows: a value longer than its column is refused, not cut.
  constexpr Column kBlobs[] = {{"Id", "id", "int", "", "", true}, {"Small", "small", "tinyblob", "", ""}};
  ASSERT_TRUE((*db)->CreateTable("blobs", kBlobs).ok());
  // tinyblob holds at most 255 bytes. 255 fits; 256 would be cut with a warning outside strict
  // mode, and here the insert fails instead.
  EXPECT_TRUE((*db)->Insert("blobs", kBlobs, {int64_t{1}, Bytes{std::string(255, 'x')}}).ok());
  const absl::Status st = (*db)->Insert("blobs", kBlobs, {int64_t{2}, Bytes{std::string(256, 'x')}});
  EXPECT_FALSE(st.ok());
  EXPECT_THAT(st.message(), HasSubstr("too long"));
}

// Different database names let both connections create a table "t" without a clash, which is why
// separate tests can each create "vals".
TEST(OrmDatabase, EachConnectionHasItsOwnDatabase) {
  absl::StatusOr<std::unique_ptr<Database>> a = Database::Connect();
  absl::StatusOr<std::unique_ptr<Database>> b = Database::Connect();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE((*a)->name(), (*b)->name());
  constexpr Column kOne[] = {{"Id", "id", "int", "", "", true}};
  EXPECT_TRUE((*a)->CreateTable("t", kOne).ok());
  EXPECT_TRUE((*b)->CreateTable("t", kOne).ok());
}

// A record written by hand in the shape of the generated ones.
struct Gadget {
  Bytes Id;
  bool Flag = false;
  std::string Name;

  static constexpr std::string_view TableName() { return "gadgets"; }
  // The static array outlives the call, so the returned span stays valid.
  static absl::Span<const Column> Columns() {
    static constexpr Column kColumns[] = {
        {"Id", "id", "binary(16)", "(UUID_TO_BIN(UUID()))", "", true},
        {"Flag", "flag", "boolean", "", ""},
        {"Name", "name", "longtext", "", ""},
    };
    return kColumns;
  }
  std::vector<Value> ColumnValues() const { return {Id, Flag, Name}; }
  absl::Status SetColumnValues(absl::Span<const Value> values) {
    if (values.size() != 3) return absl::InvalidArgumentError("want 3 values");
    // std::get throws std::bad_variant_access when a column comes back as another alternative, for
    // instance NULL as std::monostate.
    Id = std::get<Bytes>(values[0]);
    // Read as int64_t because a boolean column reads back as its number, as the round-trip test
    // below shows.
    Flag = std::get<int64_t>(values[1]) != 0;
    Name = std::get<std::string>(values[2]);
    return absl::OkStatus();
  }
};

TEST(OrmDatabase, TypedHelpersRoundTripRecords) {
  absl::StatusOr<std::unique_ptr<Database>> db = Database::Connect();
  ASSERT_TRUE(db.ok()) << db.status();
  ASSERT_TRUE(testing::CreateTable<Gadget>(**db).ok());
  ASSERT_TRUE(testing::Insert(**db, Gadget{Bytes{std::string(16, '\x01')}, true, "one"}).ok());
  // Empty Bytes with id left out lets the key default fill the key, which the select later checks
  // has 16 bytes.
  ASSERT_TRUE(testing::Insert(**db, Gadget{Bytes{}, false, "two"}, {"id"}).ok());
  ASSERT_TRUE(testing::Insert(**db, Gadget{Bytes{std::string(16, '\x02')}, false, "three"}).ok());

  absl::StatusOr<std::vector<Gadget>> got =
      testing::Select<Gadget>(**db, Query().Where("name IN ?", {List{{std::string("one"), std::string("two")}}}));
  ASSERT_TRUE(got.ok()) << got.status();
  ASSERT_EQ(got->size(), 2u);
  // Rows come in key order, and the generated key is random.
  std::sort(got->begin(), got->end(), [](const Gadget& a, const Gadget& b) { return a.Name < b.Name; });
  EXPECT_EQ((*got)[0].Id, Bytes{std::string(16, '\x01')});
  EXPECT_TRUE((*got)[0].Flag);
  EXPECT_EQ((*got)[0].Name, "one");
  EXPECT_EQ((*got)[1].Id.data.size(), 16u);  // filled by the key default
  EXPECT_FALSE((*got)[1].Flag);
  EXPECT_EQ((*got)[1].Name, "two");
}

// Every kind of column value, written with binary parameters and read back.
constexpr Column kValues[] = {
    {"Id", "id", "int", "", "", true},
    {"Bin", "bin", "bytea", "", "", false, false, true},
    {"Blob", "blob", "blob", "", "", false, false, true},
    {"Float", "float", "float", "", "", false, false, true},
    {"Flag", "flag", "boolean", "", "", false, false, true},
    {"Key", "key", "binary(16)", "", "", false, false, true},
    {"Num", "num", "bigint", "", "", false, false, true},
    {"Text", "text", "longtext", "", "", false, false, true},
    {"When", "when", "datetime(6)", "", "", false, false, true},
};

// Holds every byte value from 0 to 255 once, so the column must carry NUL, quote and high bytes
// unchanged.
std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  return s;
}

TEST(OrmDatabase, ValuesRoundTripThroughPreparedStatements) {
  absl::StatusOr<std::unique_ptr<Database>> db = Database::Connect();
  ASSERT_TRUE(db.ok()) << db.status();
  ASSERT_TRUE((*db)->CreateTable("vals", kValues).ok());
  // Row 1 holds quotes, a backslash, NUL and non-ASCII text that would break if spliced into SQL,
  // plus the smallest int64. Row 2 holds zero-length values and the largest int64, and row 3 holds
  // NULL in every column but id. Row 4 holds values past 65535 bytes and a blob of exactly 65535,
  // and row 5 holds a time point whose nanoseconds are whole microseconds, so nothing is cut.
  const std::vector<std::vector<Value>> rows = {
      {int64_t{1}, Bytes{AllBytes()}, Bytes{std::string("'\\\0\"", 4)}, 2.5, int64_t{1},
       Bytes{std::string(16, '\xff')}, std::numeric_limits<int64_t>::min(), std::string("名前 ' \" \\ ; --"),
       TimePoint{0, 0}},
      // A zero-length value stays a value, not NULL.
      {int64_t{2}, Bytes{""}, Bytes{""}, -0.125, int64_t{0}, Bytes{std::string(16, '\0')},
       std::numeric_limits<int64_t>::max(), std::string(), TimePoint{-2208988800, 123456000}},  // 1900-01-01
      {int64_t{3}, Value(), Value(), Value(), Value(), Value(), Value(), Value(),
       Value()},
      {int64_t{4}, Bytes{std::string(70000, '\x01')}, Bytes{std::string(65535, '\x02')}, 1048576.5, int64_t{1},
       Bytes{std::string(16, '\x7f')}, int64_t{0}, std::string(70000, 'a'), TimePoint{-62135596800, 0}},  // 0001-01-01
      {int64_t{5}, Bytes{"x"}, Bytes{"y"}, 0.0, int64_t{0}, Bytes{std::string(16, 'k')}, int64_t{-1}, std::string("t"),
       TimePoint{253402300799, 999999000}},  // 9999-12-31T23:59:59.999999
  };
  for (const std::vector<Value>& row : rows) {
    absl::Status st = (*db)->Insert("vals", kValues, row);
    ASSERT_TRUE(st.ok()) << st;
  }
  absl::StatusOr<std::vector<std::vector<Value>>> back = (*db)->Select("vals", kValues);
  ASSERT_TRUE(back.ok()) << back.status();
  ASSERT_EQ(back->size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t c = 0; c < rows[i].size(); ++c) {
      // Exact equality holds even for the float column, because 2.5, -0.125, 1048576.5 and 0.0 are
      // exact in single precision.
      EXPECT_EQ((*back)[i][c], rows[i][c]) << "row " << i << ", column " << kValues[c].name;
    }
  }

  // A boolean written as bool reads back as its number.
  ASSERT_TRUE((*db)->Exec("DELETE FROM `vals`").ok());
  ASSERT_TRUE((*db)->Insert("vals", kValues, {int64_t{9}, Value(), Value(), Value(), true, Value(), Value(), Value(),
                                              TimePoint{1, 987654321}})
                  .ok());
  back = (*db)->Select("vals", kValues);
  ASSERT_TRUE(back.ok()) << back.status();
  ASSERT_EQ(back->size(), 1u);
  EXPECT_EQ((*back)[0][4], Value(int64_t{1}));
  // The column keeps microseconds; finer nanoseconds are cut.
  EXPECT_EQ((*back)[0][8], Value(TimePoint{1, 987654000}));
}

TEST(OrmDatabase, RefusesWhatItCannotBind) {
  absl::StatusOr<std::unique_ptr<Database>> db = Database::Connect();
  ASSERT_TRUE(db.ok()) << db.status();
  ASSERT_TRUE((*db)->CreateTable("vals", kValues).ok());
  std::vector<Value> row(std::size(kValues));
  row[0] = int64_t{1};
  // One second past row 5's largest time point, which is outside what the datetime column accepts,
  // so Insert reports kOutOfRange.
  row[8] = TimePoint{253402300800, 0};  // 10000-01-01
  EXPECT_EQ((*db)->Insert("vals", kValues, row).code(), absl::StatusCode::kOutOfRange);
  // A List has no single-parameter form, so it cannot be one column's value.
  row[8] = List{};
  EXPECT_EQ((*db)->Insert("vals", kValues, row).code(), absl::StatusCode::kInvalidArgument);
  // Eight values for nine columns: the count mismatch is refused.
  EXPECT_EQ((*db)->Insert("vals", kValues, absl::MakeSpan(row).subspan(1)).code(), absl::StatusCode::kInvalidArgument);
  // One placeholder with no values is the mismatch that RenderWhere reports as INVALID_ARGUMENT.
  EXPECT_EQ((*db)->Select("vals", kValues, Query().Where("id = ?")).status().code(),
            absl::StatusCode::kInvalidArgument);
}

}  // namespace
}  // namespace kestrun::orm
