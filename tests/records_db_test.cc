// Every record through a real database server, as typed suites over the
// records of the records libraries (tests/records_catalogue.h): its table
// created from its column metadata; a message with every field set, at
// ordinary values and at the edges of what the conversions and the columns
// keep, read back as it was written; a message with only its key read back
// as the conversions make it; and the key left to the table. What a record
// needs in particular (its key column and whether the table gives keys, the
// fields without a column, what a text column holds) is read from its
// Columns().
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/str_cat.h"
#include "absl/types/span.h"
#include "google/protobuf/descriptor.h"
#include "google/protobuf/duration.pb.h"
#include "google/protobuf/message.h"
#include "google/protobuf/timestamp.pb.h"
#include "google/protobuf/util/message_differencer.h"
#include "orm/column_types.h"
#include "orm/ddl.h"
#include "orm/names.h"
#include "orm/query.h"
#include "orm/record.h"
#include "orm/testing/database.h"
#include "orm/testing/text_format.h"
#include "robot_libs/ormtype/uuid.h"
#include "tests/records_catalogue.h"

namespace kestrun::records_test {
namespace {

using ::google::protobuf::Descriptor;
using ::google::protobuf::FieldDescriptor;
using ::google::protobuf::FileDescriptor;
using ::google::protobuf::Message;
using ::google::protobuf::Reflection;
using ::kestrun::orm::Bytes;
using ::kestrun::orm::Column;
using ::kestrun::orm::Context;
using ::kestrun::orm::Query;
using ::kestrun::orm::Value;
using ::kestrun::orm::testing::Database;
namespace db = ::kestrun::orm::testing;

// ---------------------------------------------------------------------------
// Messages with every field set.

bool IsMessage(const FieldDescriptor* f, const char* full_name) {
  return f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE && f->message_type()->full_name() == full_name;
}

// The column of message field `f` among `columns`; nullptr when it has none.
const Column* ColumnOf(absl::Span<const Column> columns, const FieldDescriptor* f) {
  const std::string field = orm::RecordFieldName(f->name());
  for (const Column& c : columns) {
    if (c.field == field) return &c;
  }
  return nullptr;
}

// The values a fill writes.
enum class Fill {
  // Values that differ from the defaults and, for identifiers, between the
  // fields of a message.
  kOrdinary,
  // The smallest numbers, the zero identifier (15 bytes inside stored
  // messages, which keep them unchecked), the epoch, the shortest bytes,
  // text that needs quoting, and an empty first element of each list of
  // messages.
  kLowest,
  // The largest numbers, the all-ones identifier, the latest time a time
  // column holds, the longest duration, every byte value, and text as long
  // as its column holds (past 64 KiB where it holds more) starting with a
  // character of four bytes.
  kHighest,
};

struct FillCase {
  const char* name;
  Fill fill;
};
constexpr FillCase kFills[] = {
    {"ordinary values", Fill::kOrdinary}, {"lowest values", Fill::kLowest}, {"highest values", Fill::kHighest}};

// Nested messages deeper than this stay empty (no schema nests deeper; a
// message that contains itself ends here).
constexpr int kMaxDepth = 8;

std::string TextValue(Fill fill, const FieldDescriptor* f, const Column* column, int n) {
  switch (fill) {
    case Fill::kOrdinary:
      return f->name() + " text " + std::to_string(n);
    case Fill::kLowest:
      return "' \" \\ % _ \xc3\xa9 {\"a\":1}";
    case Fill::kHighest: {
      std::string text = "\xf0\x9d\x84\x9e";  // U+1D11E
      if (column == nullptr) return text + f->name();
      text.resize(std::min<size_t>(orm::ColumnCapacity(column->type), 70000), 'x');
      return text;
    }
  }
  return "";
}

std::string BytesValue(Fill fill, const FieldDescriptor* f, int depth) {
  switch (fill) {
    case Fill::kOrdinary:
      return std::string("\0\x01\xff", 3) + f->name();
    case Fill::kLowest:
      return std::string(1, '\0');
    case Fill::kHighest: {
      if (depth > 0) return std::string("\xff\0", 2);
      std::string all;
      for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
      return all;
    }
  }
  return "";
}

std::string IdValue(Fill fill, int depth, int n) {
  switch (fill) {
    case Fill::kOrdinary:
      return std::string(15, static_cast<char>(n)) + '\x5a';
    case Fill::kLowest:
      return depth > 0 ? std::string(15, '\x0f') : std::string(16, '\0');
    case Fill::kHighest:
      return std::string(16, '\xff');
  }
  return "";
}

void SetTime(Fill fill, int n, google::protobuf::Timestamp& t) {
  switch (fill) {
    case Fill::kOrdinary:  // microseconds: the precision of the time columns
      t.set_seconds(1700000000 + n * 3600);
      t.set_nanos(123456000);
      break;
    case Fill::kLowest:  // present, unlike an absent time
      t.set_seconds(0);
      t.set_nanos(0);
      break;
    case Fill::kHighest:  // 9999-12-31T23:59:59.999999Z
      t.set_seconds(253402300799);
      t.set_nanos(999999000);
      break;
  }
}

void SetDuration(Fill fill, int n, google::protobuf::Duration& d) {
  switch (fill) {
    case Fill::kOrdinary:
      d.set_seconds(5400 + n);
      d.set_nanos(250);
      break;
    case Fill::kLowest:  // the shortest that nanoseconds in 64 bits hold
      d.set_seconds(-9223372036);
      d.set_nanos(-854775808);
      break;
    case Fill::kHighest:
      d.set_seconds(9223372036);
      d.set_nanos(854775807);
      break;
  }
}

int EnumValue(Fill fill, const FieldDescriptor* f) {
  // The last value: not 0 for every enumeration with two values or more.
  const int last = f->enum_type()->value(f->enum_type()->value_count() - 1)->number();
  // Open enumerations keep numbers they do not name.
  const bool open = f->file()->syntax() == FileDescriptor::SYNTAX_PROTO3;
  switch (fill) {
    case Fill::kOrdinary:
      return last;
    case Fill::kLowest:
      return open ? std::numeric_limits<int32_t>::min() : last;
    case Fill::kHighest:
      return open ? std::numeric_limits<int32_t>::max() : last;
  }
  return last;
}

template <typename T>
T Number(Fill fill, T ordinary) {
  switch (fill) {
    case Fill::kOrdinary:
      return ordinary;
    case Fill::kLowest:
      return std::numeric_limits<T>::lowest();
    case Fill::kHighest:
      return std::numeric_limits<T>::max();
  }
  return ordinary;
}

// Sets every field of `m` by `fill`. Repeated fields get two elements;
// nested messages are filled the same way. `columns` are those of the
// record at the top level (depth 0), empty below it.
void FillEveryField(Message& m, Fill fill, absl::Span<const Column> columns, int salt = 0, int depth = 0) {
  const Descriptor* d = m.GetDescriptor();
  const Reflection* r = m.GetReflection();
  for (int i = 0; i < d->field_count(); ++i) {
    const FieldDescriptor* f = d->field(i);
    const Column* column = ColumnOf(columns, f);
    const int n = f->number() + salt;
    const int count = f->is_repeated() ? 2 : 1;
    for (int k = 0; k < count; ++k) {
      switch (f->cpp_type()) {
        case FieldDescriptor::CPPTYPE_MESSAGE: {
          Message* sub = f->is_repeated() ? r->AddMessage(&m, f) : r->MutableMessage(&m, f);
          if (IsMessage(f, "google.protobuf.Timestamp")) {
            SetTime(fill, n, static_cast<google::protobuf::Timestamp&>(*sub));
          } else if (IsMessage(f, "google.protobuf.Duration")) {
            SetDuration(fill, n, static_cast<google::protobuf::Duration&>(*sub));
          } else if (IsMessage(f, "utils.UUID")) {
            static_cast<utils::UUID&>(*sub).set_uuid(IdValue(fill, depth, n + k));
          } else if (depth < kMaxDepth && !(fill == Fill::kLowest && f->is_repeated() && k == 0)) {
            FillEveryField(*sub, fill, {}, n * 10 + k, depth + 1);
          }
          break;
        }
        case FieldDescriptor::CPPTYPE_STRING: {
          const std::string value = f->type() == FieldDescriptor::TYPE_BYTES
                                        ? BytesValue(fill, f, depth)
                                        : TextValue(fill, f, column, n + k);
          f->is_repeated() ? r->AddString(&m, f, value) : r->SetString(&m, f, value);
          break;
        }
        case FieldDescriptor::CPPTYPE_INT32: {
          const int32_t v = Number<int32_t>(fill, -7 - n);
          f->is_repeated() ? r->AddInt32(&m, f, v) : r->SetInt32(&m, f, v);
          break;
        }
        case FieldDescriptor::CPPTYPE_INT64: {
          const int64_t v = Number<int64_t>(fill, int64_t{1} << 40 | n);
          f->is_repeated() ? r->AddInt64(&m, f, v) : r->SetInt64(&m, f, v);
          break;
        }
        case FieldDescriptor::CPPTYPE_FLOAT: {
          // Within the range that a float column takes (3.402823466E+38).
          const float v = fill == Fill::kOrdinary ? 2.5f + n : fill == Fill::kLowest ? -3e38f : 3e38f;
          f->is_repeated() ? r->AddFloat(&m, f, v) : r->SetFloat(&m, f, v);
          break;
        }
        case FieldDescriptor::CPPTYPE_DOUBLE: {
          const double v = Number<double>(fill, 0.125 + n);
          f->is_repeated() ? r->AddDouble(&m, f, v) : r->SetDouble(&m, f, v);
          break;
        }
        case FieldDescriptor::CPPTYPE_BOOL:
          f->is_repeated() ? r->AddBool(&m, f, true) : r->SetBool(&m, f, true);
          break;
        case FieldDescriptor::CPPTYPE_ENUM: {
          const int v = EnumValue(fill, f);
          f->is_repeated() ? r->AddEnumValue(&m, f, v) : r->SetEnumValue(&m, f, v);
          break;
        }
        default:
          ADD_FAILURE() << "no value for " << f->full_name();
      }
    }
  }
}

// `m` as it reads back after a round trip: without the fields that have no
// column.
void ClearFieldsWithoutColumn(Message& m, absl::Span<const Column> columns) {
  const Descriptor* d = m.GetDescriptor();
  for (int i = 0; i < d->field_count(); ++i) {
    if (ColumnOf(columns, d->field(i)) == nullptr) m.GetReflection()->ClearField(&m, d->field(i));
  }
}

// What a message with only its key set reads back as: absent identifiers as
// present identifiers of 16 zero bytes, absent stored messages as present
// empty ones; absent times and durations stay absent.
void ExpectedAfterRoundTrip(Message& m) {
  const Descriptor* d = m.GetDescriptor();
  const Reflection* r = m.GetReflection();
  for (int i = 0; i < d->field_count(); ++i) {
    const FieldDescriptor* f = d->field(i);
    if (f->is_repeated() || f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
    if (IsMessage(f, "google.protobuf.Timestamp") || IsMessage(f, "google.protobuf.Duration")) continue;
    if (r->HasField(m, f)) continue;
    Message* sub = r->MutableMessage(&m, f);
    if (IsMessage(f, "utils.UUID")) static_cast<utils::UUID&>(*sub).set_uuid(std::string(16, '\0'));
  }
}

void ExpectEqual(const Message& got, const Message& want) {
  std::string diff;
  google::protobuf::util::MessageDifferencer differencer;
  differencer.ReportDifferencesToString(&diff);
  EXPECT_TRUE(differencer.Compare(got, want)) << diff;
}

// ---------------------------------------------------------------------------
// Every record through its table.

template <typename R>
class RecordsDb : public ::testing::Test {
 protected:
  using M = typename R::Message;

  // A database of the test's own with R's table, and R's key.
  void SetUp() override {
    absl::StatusOr<std::unique_ptr<Database>> connected = Database::Connect();
    ASSERT_TRUE(connected.ok()) << connected.status();
    db_ = *std::move(connected);
    const absl::Status created = db::CreateTable<R>(*db_);
    ASSERT_TRUE(created.ok()) << R::TableName() << ": " << created;

    const absl::Span<const Column> columns = R::Columns();
    for (size_t i = 0; i < columns.size(); ++i) {
      if (!columns[i].primary_key) continue;
      ASSERT_EQ(key_, nullptr) << R::TableName() << " has a key of more than one column";
      key_ = &columns[i];
      key_at_ = i;
    }
    ASSERT_NE(key_, nullptr) << R::TableName() << " has no key column";
    const Descriptor* d = M::descriptor();
    for (int i = 0; i < d->field_count() && key_field_ == nullptr; ++i) {
      if (ColumnOf(absl::MakeSpan(key_, 1), d->field(i)) != nullptr) key_field_ = d->field(i);
    }
    ASSERT_NE(key_field_, nullptr) << d->full_name() << " has no field of the key column " << key_->name;
  }

  // Writes `message` as a row and reads the row with its key back.
  absl::StatusOr<M> RoundTrip(const M& message) {
    absl::StatusOr<R> record = ToORM(message, Context());
    if (!record.ok()) return record.status();
    if (absl::Status st = db::Insert(*db_, *record); !st.ok()) return st;
    absl::StatusOr<std::vector<R>> rows = db::Select<R>(
        *db_, Query().Where(orm::QuoteIdentifier(key_->name) + " = ?", {record->ColumnValues()[key_at_]}));
    if (!rows.ok()) return rows.status();
    if (rows->size() != 1) return absl::InternalError(absl::StrCat("expected one row, got ", rows->size()));
    return rows->front().ToPB(Context());
  }

  std::unique_ptr<Database> db_;
  const Column* key_ = nullptr;  // among R::Columns()
  size_t key_at_ = 0;
  const FieldDescriptor* key_field_ = nullptr;  // of M
};
TYPED_TEST_SUITE(RecordsDb, AllRecords, orm::testing::TableNames);

TYPED_TEST(RecordsDb, EveryColumnSetRoundTrips) {
  using M = typename TestFixture::M;
  for (const FillCase& c : kFills) {
    SCOPED_TRACE(c.name);
    M message;
    FillEveryField(message, c.fill, TypeParam::Columns());
    absl::StatusOr<M> back = this->RoundTrip(message);
    ASSERT_TRUE(back.ok()) << back.status();
    M want = message;
    ClearFieldsWithoutColumn(want, TypeParam::Columns());
    ExpectEqual(*back, want);
  }
}

TYPED_TEST(RecordsDb, AbsentFieldsReadBackAsZeroIdentifiersAndEmptyMessages) {
  using M = typename TestFixture::M;
  const FieldDescriptor* key_field = this->key_field_;
  M message;
  if (IsMessage(key_field, "utils.UUID")) {
    static_cast<utils::UUID*>(message.GetReflection()->MutableMessage(&message, key_field))
        ->set_uuid(std::string(15, '\x11') + '\x01');
  } else {
    ASSERT_EQ(key_field->cpp_type(), FieldDescriptor::CPPTYPE_INT64) << key_field->full_name();
    message.GetReflection()->SetInt64(&message, key_field, 17);
  }
  absl::StatusOr<M> back = this->RoundTrip(message);
  ASSERT_TRUE(back.ok()) << back.status();
  M want = message;
  ExpectedAfterRoundTrip(want);
  ExpectEqual(*back, want);
  // The database keeps what the conversions alone make of the message.
  absl::StatusOr<TypeParam> record = ToORM(message, Context());
  ASSERT_TRUE(record.ok()) << record.status();
  absl::StatusOr<M> converted = record->ToPB(Context());
  ASSERT_TRUE(converted.ok()) << converted.status();
  ExpectEqual(*back, *converted);
}

TYPED_TEST(RecordsDb, KeyLeftOutTakesTheTableDefault) {
  using M = typename TestFixture::M;
  const Column& key = *this->key_;
  const std::string_view omit[] = {key.name};
  absl::StatusOr<TypeParam> empty = ToORM(M(), Context());
  ASSERT_TRUE(empty.ok()) << empty.status();
  const absl::Status first = db::Insert(*this->db_, *empty, omit);
  if (key.default_value.empty() && !key.auto_increment) {
    // Without a key default the caller must supply the identifier.
    EXPECT_FALSE(first.ok());
    return;
  }
  ASSERT_TRUE(first.ok()) << first;
  // A second row left to the table gets a key of its own.
  const absl::Status second = db::Insert(*this->db_, *empty, omit);
  ASSERT_TRUE(second.ok()) << second;

  absl::StatusOr<std::vector<TypeParam>> rows = db::Select<TypeParam>(*this->db_);
  ASSERT_TRUE(rows.ok()) << rows.status();
  ASSERT_EQ(rows->size(), 2u);
  std::vector<Value> keys;
  for (const TypeParam& row : *rows) {
    keys.push_back(row.ColumnValues()[this->key_at_]);
    // Apart from its key the row is the empty message as stored.
    absl::StatusOr<M> got = row.ToPB(Context());
    ASSERT_TRUE(got.ok()) << got.status();
    M want;
    ExpectedAfterRoundTrip(want);
    got->GetReflection()->ClearField(&*got, this->key_field_);
    want.GetReflection()->ClearField(&want, this->key_field_);
    ExpectEqual(*got, want);
  }
  if (key.auto_increment) {
    // Integer keys count up from 1.
    ASSERT_TRUE(std::holds_alternative<int64_t>(keys[0]) && std::holds_alternative<int64_t>(keys[1]));
    std::vector<int64_t> numbers = {std::get<int64_t>(keys[0]), std::get<int64_t>(keys[1])};
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int64_t>{1, 2}));
  } else {
    for (const Value& k : keys) {
      ASSERT_TRUE(std::holds_alternative<Bytes>(k));
      EXPECT_EQ(std::get<Bytes>(k).data.size(), 16u);
      EXPECT_NE(std::get<Bytes>(k).data, std::string(16, '\0'));
    }
    EXPECT_NE(keys[0], keys[1]);
  }
}

// ---------------------------------------------------------------------------
// The largest stored message of the sub-task reports.

TEST(SubTaskReportDb, CoverPointsFillTheirBlobColumnAndNoMore) {
  using ::manage_task_map::SubTaskReport;
  using ::manage_task_map::SubTaskReportORM;
  absl::StatusOr<std::unique_ptr<Database>> connected = Database::Connect();
  ASSERT_TRUE(connected.ok()) << connected.status();
  Database& database = **connected;
  ASSERT_TRUE(db::CreateTable<SubTaskReportORM>(database).ok());
  auto all = [&database] {
    std::vector<SubTaskReport> out;
    absl::StatusOr<std::vector<SubTaskReportORM>> rows = db::Select<SubTaskReportORM>(database);
    EXPECT_TRUE(rows.ok()) << rows.status();
    if (!rows.ok()) return out;
    for (const SubTaskReportORM& r : *rows) {
      absl::StatusOr<SubTaskReport> m = r.ToPB(Context());
      EXPECT_TRUE(m.ok()) << m.status();
      if (m.ok()) out.push_back(*std::move(m));
    }
    return out;
  };

  pose::Poses full;
  for (int i = 0; i < 2255; ++i) {
    pose::Pose* p = full.add_poses();
    p->set_x(1);
    p->set_y(2);
    p->set_yaw(3);
  }
  for (int i = 0; i < 7; ++i) {
    pose::Pose* p = full.add_poses();
    p->set_x(1);
    p->set_y(2);
  }
  ASSERT_EQ(full.ByteSizeLong(), 65535u);  // the column's capacity

  SubTaskReport report = db::ParseText<SubTaskReport>("id @1");
  *report.mutable_cover_points() = full;
  absl::StatusOr<SubTaskReportORM> record = ToORM(report, Context());
  ASSERT_TRUE(record.ok()) << record.status();
  ASSERT_TRUE(db::Insert(database, *record).ok());
  const std::vector<SubTaskReport> rows = all();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(rows[0].cover_points(), full));

  // 2,260 full poses no longer fit: the conversion refuses them rather than
  // let the database cut or refuse them.
  pose::Poses over;
  for (int i = 0; i < 2260; ++i) {
    pose::Pose* p = over.add_poses();
    p->set_x(1);
    p->set_y(2);
    p->set_yaw(3);
  }
  ASSERT_EQ(over.ByteSizeLong(), 65540u);
  report = db::ParseText<SubTaskReport>("id @2");
  *report.mutable_cover_points() = over;
  absl::StatusOr<SubTaskReportORM> refused = ToORM(report, Context());
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.status().message().find("cover_points"), std::string::npos) << refused.status();

  // The database refuses one byte beyond the column's capacity as well.
  SubTaskReportORM raw = *record;
  raw.Id = *ormtype::UUID::FromBytes(std::string(15, '\0') + '\3');
  raw.CoverPoints = std::string(65536, '\x0a');
  EXPECT_FALSE(db::Insert(database, raw).ok());
  EXPECT_EQ(all().size(), 1u);
}

}  // namespace
}  // namespace kestrun::records_test
