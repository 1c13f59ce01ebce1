// The records as a service uses them, without a database: the table of a
// record, one message converted to its record and the values that go into
// the table's columns, and the list filter of a List request as the body of a
// WHERE clause with its bound values. It prints the SQL and the values.
//
// README.md quotes this program from the marker line on, and its output; the
// tests records_example_code and records_example_output keep them equal.
// README.md quotes from here.
#include <cstdint>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "absl/time/time.h"
#include "cloud/operate_zone.orm.h"  // generated: manage_task_map::ZoneDataORM, ToORM
#include "orm/ddl.h"
#include "orm/list_filters/operate_zone.h"  // manage_task_map::BeforeListZoneData
#include "orm/query.h"

namespace kestrun {
namespace {

using manage_task_map::ListZoneDataReq;
using manage_task_map::ZoneData;
using manage_task_map::ZoneDataORM;

// A bound value as text: bytes in hexadecimal, time points in UTC.
std::string Show(const orm::Scalar& value) {
  if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
  if (const auto* i = std::get_if<int64_t>(&value)) return absl::StrCat(*i);
  if (const auto* d = std::get_if<double>(&value)) return absl::StrCat(*d);
  if (const auto* s = std::get_if<std::string>(&value)) return absl::StrCat("'", *s, "'");
  if (const auto* b = std::get_if<orm::Bytes>(&value)) {
    return "0x" + absl::AsciiStrToUpper(absl::BytesToHexString(b->data));
  }
  if (const auto* t = std::get_if<orm::TimePoint>(&value)) {
    const absl::Time time = absl::FromUnixSeconds(t->seconds) + absl::Nanoseconds(t->nanos);
    return absl::FormatTime("%Y-%m-%d %H:%M:%E*S UTC", time, absl::UTCTimeZone());
  }
  return "NULL";
}

int Fail(const absl::Status& status) {
  std::cerr << status << "\n";
  return 1;
}

int Run() {
  const orm::Context ctx{};

  // The table, from the record's column metadata.
  std::cout << orm::CreateTableSql(ZoneDataORM::TableName(), ZoneDataORM::Columns(), orm::Dialect::kMySql8)
            << ";\n\n";

  // A message to its record, and the record's values in the order of the
  // columns: what an INSERT binds.
  ZoneData zone;
  zone.mutable_id()->set_uuid(std::string(16, '\x11'));
  zone.mutable_customerid()->set_uuid(std::string(16, '\x22'));
  zone.mutable_createdat()->set_seconds(1714555800);
  zone.mutable_poiids()->add_uuids()->set_uuid(std::string(16, '\x33'));
  const absl::StatusOr<ZoneDataORM> record = ToORM(zone, ctx);
  if (!record.ok()) return Fail(record.status());
  const std::vector<orm::Value> values = record->ColumnValues();
  for (size_t i = 0; i < values.size(); ++i) {
    // A column value is one scalar; only condition values can be lists.
    std::cout << ZoneDataORM::Columns()[i].name << " = " << Show(*orm::AsScalar(values[i])) << "\n";
  }
  std::cout << "\n";

  // The filter of a List request as conditions on a query, rendered for
  // MySQL 8: identifier literals stand in the text, the list of ids is bound.
  ListZoneDataReq request;
  request.mutable_filter()->mutable_customerid()->set_uuid(std::string(16, '\x22'));
  request.mutable_filter()->mutable_ids()->add_uuids()->set_uuid(std::string(16, '\x11'));
  request.mutable_filter()->mutable_ids()->add_uuids()->set_uuid(std::string(16, '\x44'));
  const absl::StatusOr<orm::Query> query = BeforeListZoneData(request, ctx, orm::Query());
  if (!query.ok()) return Fail(query.status());
  const absl::StatusOr<orm::Query::Rendered> where = query->RenderWhere();
  if (!where.ok()) return Fail(where.status());
  std::cout << "WHERE " << where->sql << "\n";
  for (const orm::Scalar& param : where->params) std::cout << "  ? = " << Show(param) << "\n";
  return 0;
}

}  // namespace
}  // namespace kestrun

int main() { return kestrun::Run(); }
