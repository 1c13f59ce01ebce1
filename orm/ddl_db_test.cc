// Tables of generated records made by CreateTableSql on the real server, in a
// database whose default character set is latin1 (a server's default): their
// text columns keep any UTF-8 text, and searches compare by the collation the
// tables name.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"
#include "cloud/operate_msg_remind.orm.h"
#include "cloud/operate_zone.orm.h"
#include "google/protobuf/descriptor.h"
#include "orm/ddl.h"
#include "orm/notation.h"
#include "orm/query.h"
#include "orm/testing/database.h"
#include "orm/testing/ids.h"

namespace kestrun::orm {
namespace {

using ::kestrun::orm::testing::Database;
namespace db = ::kestrun::orm::testing;

// Texts that latin1 cannot hold: emoji beyond U+FFFF (older and newer ones),
// CJK, a mathematical letter, combining and right-to-left text.
const std::string kTexts[] = {
    "\U0001F916 robot \U0001F9BE",
    "\u673a\u5668\u4eba\u533a\u57df 3F",
    "\U0001D49C \u2260 A",
    "e\u0301 \u05e9\u05dc\u05d5\u05dd \u2713",
    "\U0001F600\U0001F601 \u672b\u5c3e",
};

// A fresh database whose default character set is latin1, whatever the
// server's default.
std::unique_ptr<Database> Latin1Database() {
  absl::StatusOr<std::unique_ptr<Database>> db = Database::Connect();
  EXPECT_TRUE(db.ok()) << db.status();
  if (!db.ok()) return nullptr;
  absl::Status st =
      (*db)->Exec("ALTER DATABASE " + QuoteIdentifier((*db)->name()) + " CHARACTER SET latin1 COLLATE latin1_swedish_ci");
  EXPECT_TRUE(st.ok()) << st;
  return st.ok() ? *std::move(db) : nullptr;
}

bool IsText(const google::protobuf::FieldDescriptor& f) {
  return f.type() == google::protobuf::FieldDescriptor::TYPE_STRING && !f.is_repeated();
}

// Every text field of `message` set to one of kTexts, starting at `first`.
void FillTexts(google::protobuf::Message& message, size_t first) {
  const google::protobuf::Descriptor* d = message.GetDescriptor();
  for (int i = 0; i < d->field_count(); ++i) {
    if (IsText(*d->field(i))) {
      message.GetReflection()->SetString(&message, d->field(i), kTexts[(first + i) % std::size(kTexts)]);
    }
  }
}

// The values of the text fields of `message`, each after its name.
std::vector<std::string> Texts(const google::protobuf::Message& message) {
  std::vector<std::string> out;
  const google::protobuf::Descriptor* d = message.GetDescriptor();
  for (int i = 0; i < d->field_count(); ++i) {
    if (IsText(*d->field(i))) out.push_back(d->field(i)->name() + ": " + message.GetReflection()->GetString(message, d->field(i)));
  }
  return out;
}

// Writes one row per text of kTexts (each starting the rotation at another
// text), each with every text field filled, reads each back by its key and
// compares the text fields.
template <typename R>
void ExpectTextsRoundTrip(Database& database) {
  using E = typename R::Message;
  SCOPED_TRACE(std::string(R::TableName()));
  ASSERT_TRUE(db::CreateTable<R>(database).ok());
  for (size_t n = 0; n < std::size(kTexts); ++n) {
    E message;
    FillTexts(message, n);
    *message.mutable_id() = db::IdMessage(static_cast<int>(n + 1));
    absl::StatusOr<R> record = ToORM(message, Context());
    ASSERT_TRUE(record.ok()) << record.status();
    absl::Status inserted = db::Insert(database, *record);
    ASSERT_TRUE(inserted.ok()) << inserted;
    absl::StatusOr<std::vector<R>> rows =
        db::Select<R>(database, Query().Where("id = ?", {Bytes{record->Id.MarshalBinary()}}));
    ASSERT_TRUE(rows.ok()) << rows.status();
    ASSERT_EQ(rows->size(), 1u);
    absl::StatusOr<E> got = rows->front().ToPB(Context());
    ASSERT_TRUE(got.ok()) << got.status();
    EXPECT_EQ(Texts(*got), Texts(message));
  }
}

TEST(OrmDdlDb, TablesKeepUtf8TextInALatin1Database) {
  std::unique_ptr<Database> database = Latin1Database();
  ASSERT_NE(database, nullptr);
  // Without a character set of its own a table takes the database's, which
  // refuses the text.
  ASSERT_TRUE(database->Exec("CREATE TABLE plain (t longtext NOT NULL)").ok());
  absl::Status refused = database->Run("INSERT INTO plain (t) VALUES (?)", {kTexts[0]}).status();
  EXPECT_NE(refused.message().find("Incorrect string value"), std::string_view::npos) << refused;

  ExpectTextsRoundTrip<manage_task_map::ZoneInfoORM>(*database);
  ExpectTextsRoundTrip<manage_task_map::MsgDefinitionORM>(*database);
}

struct SearchCase {
  std::string text;
  std::set<std::string> want;  // names
};

TEST(OrmDdlDb, SearchesWeighEveryCharacterAndIgnoreCaseAndAccents) {
  std::unique_ptr<Database> database = Latin1Database();
  ASSERT_NE(database, nullptr);
  ASSERT_TRUE(db::CreateTable<manage_task_map::ZoneInfoORM>(*database).ok());
  const std::string names[] = {"\U0001F916 North", "\U0001F9BE South", "\u6a5f\u5668 West", "Caf\u00e9 East"};
  for (size_t n = 0; n < std::size(names); ++n) {
    manage_task_map::ZoneInfo zone;
    *zone.mutable_id() = db::IdMessage(static_cast<int>(n + 1));
    zone.set_name(names[n]);
    absl::StatusOr<manage_task_map::ZoneInfoORM> record = ToORM(zone, Context());
    ASSERT_TRUE(record.ok()) << record.status();
    absl::Status inserted = db::Insert(*database, *record);
    ASSERT_TRUE(inserted.ok()) << inserted;
  }
  const SearchCase cases[] = {
      // One emoji finds itself only (utf8mb4_general_ci weighs all emoji alike).
      {"\U0001F916", {names[0]}},
      {"\U0001F9BE s", {names[1]}},
      {"\u6a5f\u5668", {names[2]}},
      {"north", {names[0]}},
      {"cafe", {names[3]}},
      {"CAF\u00c9", {names[3]}},
      {"\U0001F600", {}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.text);
    absl::StatusOr<std::vector<manage_task_map::ZoneInfoORM>> rows =
        db::Select<manage_task_map::ZoneInfoORM>(*database, Query().Where("name LIKE ?", {Pattern(c.text)}));
    ASSERT_TRUE(rows.ok()) << rows.status();
    std::set<std::string> got;
    for (const auto& r : *rows) got.insert(r.Name);
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace
}  // namespace kestrun::orm
