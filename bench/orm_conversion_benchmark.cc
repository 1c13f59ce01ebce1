// Record conversions beside protobuf's own encoding of the same message, and
// the rendering of a list filter's query.
#include <string>

#include "absl/strings/str_format.h"
#include "benchmark/benchmark.h"
#include "google/protobuf/text_format.h"
#include "orm/notation.h"
#include "orm/query.h"
#include "orm/testdata/orm_subject.orm.h"

namespace {

// A message with every field kind set.
orm_test::Subject FullSubject() {
  // Filled from protobuf text format in one call; nested messages, repeated fields and enums are
  // all set there.
  orm_test::Subject m;
  google::protobuf::TextFormat::ParseFromString(R"(
    id { uuid: "\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff" }
    customer_id { uuid: "\x10\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff" }
    map_id { uuid: "\x20\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff" }
    name: "zone of the second floor" note: "cleaned twice a day" count: 42 level: LEVEL_HIGH
    size: 1234567890123 ratio: 0.5 enabled: true payload: "\x01\x02\x03\x04"
    created_at { seconds: 1700000000 nanos: 1000 } timeout { seconds: 30 nanos: 5 }
    start_point { x: 1.5 y: 2.5 label: "dock" }
    route { points { x: 1 y: 2 } points { x: 3 y: 4 } points { x: 5 y: 6 } }
    member_ids { uuids { uuid: "\x01\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff" } }
    levels: LEVEL_LOW order: 3 desc: "d" PBStreamAddr: "s3://maps/a.pbstream" pcd_file_addr: "s3://maps/a.pcd"
    HAICLevel: 2 ZoneID: "z-1" deleted_at { seconds: 1700000001 })",
                                                &m);
  return m;
}

// One iteration is a full trip, message to record and back, so the figure compares with the
// serialize-and-parse benchmark below.
void BM_RecordToORMAndToPB(benchmark::State& state) {
  const orm_test::Subject message = FullSubject();
  // A default Context, shared by both conversions.
  const kestrun::orm::Context ctx;
  for (auto _ : state) {
    absl::StatusOr<orm_test::SubjectORM> record = orm_test::ToORM(message, ctx);
    absl::StatusOr<orm_test::Subject> back = record->ToPB(ctx);
    // Keeping the result observable stops both conversions from being dropped.
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_RecordToORMAndToPB);

// Baseline: protobuf's binary encoding and decoding of the same message, with a fresh string and
// message per iteration.
void BM_ProtobufSerializeAndParse(benchmark::State& state) {
  const orm_test::Subject message = FullSubject();
  for (auto _ : state) {
    std::string data;
    message.SerializeToString(&data);
    orm_test::Subject back;
    back.ParseFromString(data);
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_ProtobufSerializeAndParse);

// The customer id is written into the condition text by StrFormat, while the other conditions bind
// values to their '?' placeholders.
void BM_RenderFiveConditionsWithHundredIds(benchmark::State& state) {
  utils::UUID customer;
  customer.set_uuid(std::string(16, '\xab'));
  google::protobuf::RepeatedPtrField<utils::UUID> ids;
  // Each id is fifteen zero bytes followed by i, which runs 0 to 99 and fits in a char, so all 100
  // ids are distinct.
  for (int i = 0; i < 100; ++i) ids.Add()->set_uuid(std::string(15, '\0') + static_cast<char>(i));
  google::protobuf::Timestamp since;
  since.set_seconds(1700000000);
  // The query is built once; the loop times only RenderWhere.
  const kestrun::orm::Query query =
      kestrun::orm::Query()
          .Where(absl::StrFormat("customer_id = %s", kestrun::orm::IdLiteral(customer)))
          .Where("id IN ?", {kestrun::orm::IdList(ids)})
          .Where("name LIKE ? OR code LIKE ?", {kestrun::orm::Pattern("zone"), kestrun::orm::Pattern("zone")})
          .Where("created_at >= ?", {kestrun::orm::TimeValue(since)})
          .Where("deleted_at IS NULL");
  for (auto _ : state) {
    absl::StatusOr<kestrun::orm::Query::Rendered> rendered = query.RenderWhere();
    benchmark::DoNotOptimize(rendered);
  }
}
BENCHMARK(BM_RenderFiveConditionsWithHundredIds);

}  // namespace
