// The records of the site, map, layout, transfer, board and device schemas
// and their list filters against a real database server: every table created
// from its record metadata, a record of each entity round-tripped with every
// column set, and every list filter run against seeded rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"
#include "cloud/operate_arm_control.orm.h"
#include "cloud/operate_board_info.orm.h"
#include "cloud/operate_calibration_data.orm.h"
#include "cloud/operate_compartment.orm.h"
#include "cloud/operate_config_file.orm.h"
#include "cloud/operate_consumable.orm.h"
#include "cloud/operate_edit_layout.orm.h"
#include "cloud/operate_iot_device.orm.h"
#include "cloud/operate_iot_vendor.orm.h"
#include "cloud/operate_live_token.orm.h"
#include "cloud/operate_map.orm.h"
#include "cloud/operate_poi.orm.h"
#include "cloud/operate_robot_location.orm.h"
#include "cloud/operate_seg.orm.h"
#include "cloud/operate_session.orm.h"
#include "cloud/operate_updown_sync_task.orm.h"
#include "cloud/operate_zone.orm.h"
#include "google/protobuf/descriptor.h"
#include "google/protobuf/duration.pb.h"
#include "google/protobuf/message.h"
#include "google/protobuf/reflection.h"
#include "google/protobuf/timestamp.pb.h"
#include "google/protobuf/util/message_differencer.h"
#include "orm/list_filters/operate_board_info.h"
#include "orm/list_filters/operate_compartment.h"
#include "orm/list_filters/operate_config_file.h"
#include "orm/list_filters/operate_edit_layout.h"
#include "orm/list_filters/operate_iot_device.h"
#include "orm/list_filters/operate_iot_vendor.h"
#include "orm/list_filters/operate_map.h"
#include "orm/list_filters/operate_poi.h"
#include "orm/list_filters/operate_seg.h"
#include "orm/list_filters/operate_updown_sync_task.h"
#include "orm/list_filters/operate_zone.h"
#include "orm/query.h"
#include "orm/testing/database.h"
#include "orm/testing/filter_selections.h"

namespace {

using ::google::protobuf::Descriptor;
using ::google::protobuf::FieldDescriptor;
using ::google::protobuf::Message;
using ::google::protobuf::Reflection;
using ::kestrun::orm::Bytes;
using ::kestrun::orm::Context;
using ::kestrun::orm::Query;
using ::kestrun::orm::testing::Database;
using ::kestrun::orm::testing::ExpectSelections;

// ---------------------------------------------------------------------------
// Every entity through the database.

bool IsMessage(const FieldDescriptor* f, const char* full_name) {
  // Checks the C++ type before calling message_type(), so scalar fields never reach the name
  // comparison. The match is on the full proto name, such as "google.protobuf.Timestamp".
  return f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE && f->message_type()->full_name() == full_name;
}

// Sets every field of `m` to a value that differs from its default and, for
// identifiers, from every other identifier of the message. Repeated fields
// get two elements; nested messages are filled the same way.
void FillEveryField(Message& m, int salt) {
  // Each value comes from n = field number + salt, so fields stay apart. For field 3 with salt 0,
  // n is 3: an int32 gets -10, an int64 gets 2^40 | 3, a float 5.5, a double 3.125. These floating
  // values are exact in binary, so an exact comparison after the round trip can hold.
  const Descriptor* d = m.GetDescriptor();
  const Reflection* r = m.GetReflection();
  for (int i = 0; i < d->field_count(); ++i) {
    const FieldDescriptor* f = d->field(i);
    const int n = f->number() + salt;
    // Repeated fields get two elements, so the read-back must keep both elements and their order.
    const int count = f->is_repeated() ? 2 : 1;
    for (int k = 0; k < count; ++k) {
      switch (f->cpp_type()) {
        case FieldDescriptor::CPPTYPE_MESSAGE: {
          // Repeated message fields append a new element. Singular ones take the mutable
          // sub-message, which marks the field present.
          Message* sub = f->is_repeated() ? r->AddMessage(&m, f) : r->MutableMessage(&m, f);
          if (IsMessage(f, "google.protobuf.Timestamp")) {
            // Microseconds: the precision of the time columns.
            auto& t = static_cast<google::protobuf::Timestamp&>(*sub);
            // The nanos are a whole number of microseconds, so the time columns can store them
            // without loss. Each field number moves the time by one hour.
            t.set_seconds(1700000000 + n * 3600);
            t.set_nanos(123456000);
          } else if (IsMessage(f, "google.protobuf.Duration")) {
            auto& du = static_cast<google::protobuf::Duration&>(*sub);
            du.set_seconds(5400 + n);
            du.set_nanos(250);
          } else if (IsMessage(f, "utils.UUID")) {
            // Sixteen bytes: fifteen copies of n+k, then a fixed last byte. Two identifier fields,
            // or two elements of one repeated field, get different bytes.
            static_cast<utils::UUID&>(*sub).set_uuid(std::string(15, static_cast<char>(n + k)) + '\x5a');
          } else {
            // Nested messages get the salt n*10+k. The second element (k=1) of field 3 is filled
            // with salt 31, so its values differ from the first element's and from the parent's.
            FillEveryField(*sub, n * 10 + k);
          }
          break;
        }
        case FieldDescriptor::CPPTYPE_STRING:
          if (f->type() == FieldDescriptor::TYPE_BYTES) {
            // A NUL, 0x01 and 0xff come before the field name, so a byte column must keep embedded
            // zero and high bytes.
            const std::string bytes = std::string("\0\x01\xff", 3) + f->name();
            f->is_repeated() ? r->AddString(&m, f, bytes) : r->SetString(&m, f, bytes);
          } else {
            // The field name plus n+k makes each text, and each repeated element, different from
            // the others.
            const std::string text = f->name() + " text " + std::to_string(n + k);
            f->is_repeated() ? r->AddString(&m, f, text) : r->SetString(&m, f, text);
          }
          break;
        case FieldDescriptor::CPPTYPE_INT32:
          f->is_repeated() ? r->AddInt32(&m, f, -7 - n) : r->SetInt32(&m, f, -7 - n);
          break;
        case FieldDescriptor::CPPTYPE_INT64:
          f->is_repeated() ? r->AddInt64(&m, f, int64_t{1} << 40 | n) : r->SetInt64(&m, f, int64_t{1} << 40 | n);
          break;
        case FieldDescriptor::CPPTYPE_FLOAT:
          f->is_repeated() ? r->AddFloat(&m, f, 2.5f + n) : r->SetFloat(&m, f, 2.5f + n);
          break;
        case FieldDescriptor::CPPTYPE_DOUBLE:
          f->is_repeated() ? r->AddDouble(&m, f, 0.125 + n) : r->SetDouble(&m, f, 0.125 + n);
          break;
        case FieldDescriptor::CPPTYPE_BOOL:
          // True is the only non-default bool, so both elements of a repeated bool are the same.
          f->is_repeated() ? r->AddBool(&m, f, true) : r->SetBool(&m, f, true);
          break;
        case FieldDescriptor::CPPTYPE_ENUM: {
          // The last value: not 0 for every enumeration with two values or more.
          const int v = f->enum_type()->value(f->enum_type()->value_count() - 1)->number();
          f->is_repeated() ? r->AddEnumValue(&m, f, v) : r->SetEnumValue(&m, f, v);
          break;
        }
        // Unsigned and any other unhandled C++ types land here. An entity with such a field fails
        // the test rather than going through with a default value.
        default:
          ADD_FAILURE() << "no value for " << f->full_name();
      }
    }
  }
}

// What a message with only `key_field` set reads back as: absent identifiers
// as present identifiers of 16 zero bytes, absent stored messages as present
// empty ones; absent times and durations stay absent.
void ExpectedAfterRoundTrip(Message& m) {
  // Only singular message fields change. Scalars and repeated fields are left as they are, because
  // an unset scalar already equals its default.
  const Descriptor* d = m.GetDescriptor();
  const Reflection* r = m.GetReflection();
  for (int i = 0; i < d->field_count(); ++i) {
    const FieldDescriptor* f = d->field(i);
    if (f->is_repeated() || f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
    if (IsMessage(f, "google.protobuf.Timestamp") || IsMessage(f, "google.protobuf.Duration")) continue;
    // Fields already set, such as the key, are kept as the caller set them.
    if (r->HasField(m, f)) continue;
    // MutableMessage makes the field present with an empty value. This is what the expected
    // message needs for every absent stored message.
    Message* sub = r->MutableMessage(&m, f);
    if (IsMessage(f, "utils.UUID")) static_cast<utils::UUID&>(*sub).set_uuid(std::string(16, '\0'));
  }
}

// The key column's identifier field of the message.
utils::UUID* MutableKey(Message& m) {
  // Entities name their key field either "Id" or "id", so both spellings are tried in that order.
  const FieldDescriptor* f = m.GetDescriptor()->FindFieldByName("Id");
  if (f == nullptr) f = m.GetDescriptor()->FindFieldByName("id");
  return static_cast<utils::UUID*>(m.GetReflection()->MutableMessage(&m, f));
}

// One database for every entity's table, dropped when the process ends.
Database& SharedDb() {
  // The lambda runs once, on the first call. Later calls reuse the same connection. If the
  // connection fails, the failure is recorded and a null pointer is stored.
  static const std::unique_ptr<Database> db = [] {
    absl::StatusOr<std::unique_ptr<Database>> connected = Database::Connect();
    if (!connected.ok()) {
      ADD_FAILURE() << connected.status();
      return std::unique_ptr<Database>();
    }
    return *std::move(connected);
  }();
  return *db;
}

// Bundles an entity's proto message, its record type and whether its table fills in the key column
// when an insert leaves it out. key_default chooses which branch of KeyLeftOutTakesTheTableDefault
// runs.
template <typename E, typename R, bool kKeyDefault>
struct Entity {
  using Message = E;
  using Record = R;
  static constexpr bool key_default = kKeyDefault;
};

namespace m = manage_task_map;
using Entities = ::testing::Types<
    Entity<m::ZoneInfo, m::ZoneInfoORM, false>, Entity<m::ZoneData, m::ZoneDataORM, true>,
    Entity<m::ZoneVerification, m::ZoneVerificationORM, false>,
    Entity<m::CompartmentDataController, m::CompartmentDataControllerORM, true>,
    Entity<m::MapData, m::MapDataORM, true>, Entity<m::MapZoneRelation, m::MapZoneRelationORM, true>,
    Entity<m::PointOfInterest, m::PointOfInterestORM, true>, Entity<m::Seg, m::SegORM, true>,
    Entity<m::SegPoiRelation, m::SegPoiRelationORM, true>, Entity<m::EditLayouts, m::EditLayoutsORM, true>,
    Entity<m::CompartmentData, m::CompartmentDataORM, true>, Entity<m::TrackData, m::TrackDataORM, true>,
    Entity<m::RobotLocation, m::RobotLocationORM, true>,
    Entity<updown_trans_task::UpDownSyncTaskInfo, updown_trans_task::UpDownSyncTaskInfoORM, true>,
    Entity<m::OperateConfigFile, m::OperateConfigFileORM, true>, Entity<m::ConfigGroup, m::ConfigGroupORM, true>,
    Entity<m::GroupConfigRelation, m::GroupConfigRelationORM, true>,
    Entity<m::RobotGroupRelation, m::RobotGroupRelationORM, true>, Entity<m::BoardInfo, m::BoardInfoORM, false>,
    Entity<m::DeviceBoardAssociation, m::DeviceBoardAssociationORM, true>,
    Entity<m::RobotCalibrationInfo, m::RobotCalibrationInfoORM, true>,
    Entity<m::OperateCalibrationFile, m::OperateCalibrationFileORM, true>, Entity<m::IotDevice, m::IotDeviceORM, true>,
    Entity<m::IotVendor, m::IotVendorORM, true>, Entity<m::LiveToken, m::LiveTokenORM, true>,
    Entity<m::SessionInfo, m::SessionInfoORM, false>, Entity<m::ControlToken, m::ControlTokenORM, true>,
    Entity<m::ConsumableType, m::ConsumableTypeORM, true>, Entity<m::DeviceConsumable, m::DeviceConsumableORM, true>>;

// The name generator for the typed suite. The index argument is ignored, and each instantiation is
// named by its record's table name.
class EntityNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::string(T::Record::TableName());
  }
};

// Typed fixture, instantiated once for each Entity in Entities. All instantiations share
// SharedDb(), and each has its own table.
template <typename T>
class RecordsSitesDb : public ::testing::Test {
 protected:
  using E = typename T::Message;
  using R = typename T::Record;

  // Runs once per entity, before that entity's tests, so every test finds its table already
  // created. The ASSERT only ends this function. The tests still run and then fail on the missing
  // table.
  static void SetUpTestSuite() {
    absl::Status st = kestrun::orm::testing::CreateTable<R>(SharedDb());
    ASSERT_TRUE(st.ok()) << R::TableName() << ": " << st;
  }

  // Writes `message` as a row and reads the row with its key back.
  static absl::StatusOr<E> RoundTrip(const E& message) {
    // Conversion to the record can fail. Its status is returned unchanged, before anything is
    // written.
    absl::StatusOr<R> record = ToORM(message, Context());
    if (!record.ok()) return record.status();
    if (absl::Status st = kestrun::orm::testing::Insert(SharedDb(), *record); !st.ok()) return st;
    absl::StatusOr<std::vector<R>> rows =
        kestrun::orm::testing::Select<R>(SharedDb(), Query().Where("id = ?", {Bytes{record->Id.MarshalBinary()}}));
    if (!rows.ok()) return rows.status();
    // The table persists across the tests of this entity. Each test's key must therefore be
    // unique, or the select would return more than one row.
    if (rows->size() != 1) return absl::InternalError("expected one row, got " + std::to_string(rows->size()));
    // The row found is turned back into a message, using a fresh Context.
    return rows->front().ToPB(Context());
  }

  static void ExpectEqual(const E& got, const E& want) {
    std::string diff;
    // Compares the two messages and collects a readable list of mismatched fields. The list is
    // shown only when the comparison fails.
    google::protobuf::util::MessageDifferencer differencer;
    differencer.ReportDifferencesToString(&diff);
    EXPECT_TRUE(differencer.Compare(got, want)) << diff;
  }
};
TYPED_TEST_SUITE(RecordsSitesDb, Entities, EntityNames);

TYPED_TEST(RecordsSitesDb, EveryColumnSetRoundTrips) {
  typename TestFixture::E message;
  // Salt 0 makes the key's identifier bytes come from the key field's own number.
  FillEveryField(message, 0);
  absl::StatusOr<typename TestFixture::E> back = TestFixture::RoundTrip(message);
  ASSERT_TRUE(back.ok()) << back.status();
  TestFixture::ExpectEqual(*back, message);
}

TYPED_TEST(RecordsSitesDb, AbsentFieldsReadBackAsZeroIdentifiersAndEmptyMessages) {
  typename TestFixture::E message;
  // Only the key is set. Its bytes differ from any identifier FillEveryField would give the key,
  // so this row does not collide with the one from the test above.
  MutableKey(message)->set_uuid(std::string(15, '\x11') + '\x01');
  absl::StatusOr<typename TestFixture::E> back = TestFixture::RoundTrip(message);
  ASSERT_TRUE(back.ok()) << back.status();
  typename TestFixture::E want = message;
  // The expectation gets the read-back form of absent fields: zero identifiers and present empty
  // messages. Times and durations stay absent.
  ExpectedAfterRoundTrip(want);
  TestFixture::ExpectEqual(*back, want);
}

TYPED_TEST(RecordsSitesDb, KeyLeftOutTakesTheTableDefault) {
  using R = typename TestFixture::R;
  // Collects every key currently in the table, as binary. A new row is found as the difference
  // between two such collections.
  auto keys = []() {
    std::set<std::string> keys;
    absl::StatusOr<std::vector<R>> rows = kestrun::orm::testing::Select<R>(SharedDb());
    EXPECT_TRUE(rows.ok()) << rows.status();
    if (rows.ok()) {
      for (const R& r : *rows) keys.insert(r.Id.MarshalBinary());
    }
    return keys;
  };
  const std::set<std::string> before = keys();
  const std::string_view omit[] = {"id"};
  // Inserts an empty record without its id column, so the key can only come from the table itself.
  absl::Status st = kestrun::orm::testing::Insert(SharedDb(), R(), omit);
  if (!TypeParam::key_default) {
    // Without a key default the caller must supply the identifier.
    EXPECT_FALSE(st.ok());
    return;
  }
  ASSERT_TRUE(st.ok()) << st;
  std::vector<std::string> added;
  // Every key not in the earlier collection counts as added. Exactly one new key means the insert
  // made one row and changed no existing keys.
  for (const std::string& key : keys()) {
    if (before.count(key) == 0) added.push_back(key);
  }
  ASSERT_EQ(added.size(), 1u);
  // The generated key must be 16 bytes and must not be the zero identifier that an absent key
  // reads back as.
  EXPECT_EQ(added[0].size(), 16u);
  EXPECT_NE(added[0], std::string(16, '\0'));
}

// ---------------------------------------------------------------------------
// Every list filter against seeded rows.

TEST(RecordsSitesDbFilters, ZoneInfo) {
  // Rows 1 and 4 carry DeletedAt. An absent filter returns them, a present empty one hides them,
  // and IsDeleted selects exactly them, even with DeletedAt seconds of 1. The ids case drops the
  // deleted @1, and empty ids add no restriction.
  ExpectSelections<m::ZoneInfo>(
      m::BeforeListZoneInfo,
      {"Id @1 DeletedAt { seconds: 1700000000 }", "Id @2", "Id @3", "Id @4 DeletedAt { seconds: 1 }"},
      {
          {"no filter", "", {1, 2, 3, 4}},
          {"present filter hides deleted zones", "filter {}", {2, 3}},
          {"deleted zones", "filter { IsDeleted: true }", {1, 4}},
          {"two ids among the live", "filter { ids { uuids @1 uuids @2 uuids @3 } }", {2, 3}},
          {"empty ids", "filter { ids {} }", {2, 3}},
      });
}

TEST(RecordsSitesDbFilters, ZoneData) {
  // Row 3 has no customer and is found with CustomerId @0, so an absent customer is stored as the
  // zero identifier. Ids combine with the customer: @3 and @4 fail on the customer, leaving row 2.
  // Empty ids select every row here.
  ExpectSelections<m::ZoneData>(
      m::BeforeListZoneData,
      {"Id @1 CustomerId @7 NextVersion @8", "Id @2 CustomerId @7 ZoneNativeId @20", "Id @3",
       "Id @4 CustomerId @9 NextVersion @8"},
      {
          {"customer", "filter { CustomerId @7 }", {1, 2}},
          {"identifier stored as zero", "filter { CustomerId @0 }", {3}},
          {"customer and next version", "filter { CustomerId @7 NextVersion @8 }", {1}},
          {"native zone", "filter { ZoneNativeId @20 }", {2}},
          {"ids within a customer", "filter { CustomerId @7 ids { uuids @2 uuids @3 uuids @4 } }", {2}},
          {"empty ids select all", "filter { ids {} }", {1, 2, 3, 4}},
      });
}

TEST(RecordsSitesDbFilters, Map) {
  // NextVersion @0 finds rows 2 and 3, which have no next version, so absent versions are stored
  // as zero. Customer and version together leave only row 1.
  ExpectSelections<m::MapData>(m::BeforeListMap,
                               {"Id @1 CustomerId @7 NextVersion @8", "Id @2 CustomerId @7", "Id @3 CustomerId @9"},
                               {
                                   {"customer", "filter { CustomerId @7 }", {1, 2}},
                                   {"next version stored as zero", "filter { NextVersion @0 }", {2, 3}},
                                   {"customer and next version", "filter { CustomerId @7 NextVersion @8 }", {1}},
                               });
}

TEST(RecordsSitesDbFilters, MapZoneRelation) {
  // Row 3 is deleted, so it is left out of every case unless IsDeleted is set. Under IsDeleted
  // with zone 20, row 3 is the only match, even though live rows 1 and 4 share that zone.
  ExpectSelections<m::MapZoneRelation>(
      m::BeforeListMapZoneRelation,
      {"Id @1 map_id @10 zone_id @20", "Id @2 map_id @10 zone_id @21",
       "Id @3 map_id @10 zone_id @20 DeletedAt { seconds: 1700000000 }", "Id @4 map_id @11 zone_id @20"},
      {
          {"live relations", "filter {}", {1, 2, 4}},
          {"map", "filter { MapId @10 }", {1, 2}},
          {"map and zone", "filter { MapId @10 ZoneId @20 }", {1}},
          {"deleted of a zone", "filter { ZoneId @20 IsDeleted: true }", {3}},
      });
}

TEST(RecordsSitesDbFilters, Poi) {
  // An id matching no row, @9, only adds nothing; rows @1 and @3 are still selected.
  ExpectSelections<m::PointOfInterest>(
      m::BeforeListPoi, {"id @1", "id @2", "id @3"},
      {
          {"no filter", "", {1, 2, 3}},
          {"two ids and an unknown one", "filter { ids { uuids @1 uuids @3 uuids @9 } }", {1, 3}},
      });
}

TEST(RecordsSitesDbFilters, Seg) {
  // An ids list holding one empty identifier selects no row, because no stored key equals it.
  ExpectSelections<m::Seg>(m::BeforeListSeg, {"Id @1", "Id @2", "Id @3"},
                           {
                               {"two ids", "filter { ids { uuids @2 uuids @3 } }", {2, 3}},
                               {"an empty identifier matches nothing", "filter { ids { uuids {} } }", {}},
                           });
}

TEST(RecordsSitesDbFilters, SegPoiRelation) {
  // Row 4 is deleted. The segment filter returns 1 and 2 but not 4, though 4 has segment 10. Only
  // IsDeleted brings it back.
  ExpectSelections<m::SegPoiRelation>(
      m::BeforeListSegPoiRelation,
      {"Id @1 SegId @10 PoiId @20", "Id @2 SegId @10 PoiId @21", "Id @3 SegId @11 PoiId @20",
       "Id @4 SegId @10 PoiId @20 DeletedAt { seconds: 1700000000 }"},
      {
          {"segment", "filter { SegId @10 }", {1, 2}},
          {"point and segment", "filter { SegId @10 PoiId @20 }", {1}},
          {"deleted", "filter { IsDeleted: true }", {4}},
      });
}

TEST(RecordsSitesDbFilters, EditLayout) {
  // The seeded order values do not decide membership here. Row 3 is outside the ids and is left
  // out.
  ExpectSelections<m::EditLayouts>(m::BeforeListEditLayout, {"id @1 order: 2", "id @2 order: 1", "id @3"},
                                   {
                                       {"two ids", "filter { ids { uuids @1 uuids @2 } }", {1, 2}},
                                   });
}

TEST(RecordsSitesDbFilters, CompartmentData) {
  // With no filter, EnsureDelete rows 2 and 4 are listed. Once a filter is present they drop out,
  // while row 3, with SoftDelete alone, stays.
  ExpectSelections<m::CompartmentData>(
      m::BeforeListCompartmentData,
      {"Id @1", "Id @2 EnsureDelete: true", "Id @3 SoftDelete: true", "Id @4 SoftDelete: true EnsureDelete: true"},
      {
          {"no filter lists confirmed deletions", "", {1, 2, 3, 4}},
          {"confirmed deletions never show", "filter { ids { uuids @1 uuids @2 uuids @3 uuids @4 } }", {1, 3}},
      });
}

TEST(RecordsSitesDbFilters, UpDownSyncTask) {
  // Without a condition the ids restrict: {1, 4}. Each condition reads its own field: resource ids
  // 30 and 31 match rows 1, 2 and 3. Rows without a controller match @0. An unrecognised
  // condition, 9, selects every row and ignores the ids.
  ExpectSelections<updown_trans_task::UpDownSyncTaskInfo>(
      updown_trans_task::BeforeListUpDownSyncTask,
      {"Id @1 resource_id @30 related_chassis_map_id @40", "Id @2 resource_id @31 related_controller_id @50",
       "Id @3 resource_id @30", "Id @4"},
      {
          {"ids", "filter { ids { uuids @1 uuids @4 } }", {1, 4}},
          {"resource ids",
           "filter { condition: LIST_UP_DOWN_SYNC_BY_RESOURCE_IDS resource_ids { uuids @30 uuids @31 } }",
           {1, 2, 3}},
          {"chassis map, bound",
           "filter { condition: LIST_UP_DOWN_SYNC_BY_RELATED_CHASSIS_ID related_chassis_map_id @40 }",
           {1}},
          {"controller stored as zero",
           "filter { condition: LIST_UP_DOWN_SYNC_BY_RELATED_CONTROLLER_ID related_controller_id @0 }",
           {1, 3, 4}},
          {"unknown condition", "filter { condition: 9 ids { uuids @1 } }", {1, 2, 3, 4}},
      });
}

TEST(RecordsSitesDbFilters, Config) {
  // "night" matches row 1's file name and row 2's description. Row 4 belongs to customer 9 and is
  // excluded. "n_ght" also matches row 5's "n1ght", so _ is a one-character wildcard. "n%t.y",
  // with no customer, matches rows 1, 4 and 5. Empty ids beside a customer select nothing.
  ExpectSelections<m::OperateConfigFile>(
      m::BeforeListConfig,
      {R"(Id @1 CustomerId @7 FileName: "night.yaml")", R"(Id @2 CustomerId @7 Description: "for the night shift")",
       R"(Id @3 CustomerId @7 RealConfigName: "day")", R"(Id @4 CustomerId @9 FileName: "night.yaml")",
       R"(Id @5 CustomerId @7 FileName: "n1ght.yaml" NextVersion @8)"},
      {
          {"empty ids match nothing", "filter { ids {} CustomerId @7 }", {}},
          {"the search does not leak another customer's rows",
           R"(filter { CustomerId @7 FuzzySearch: "night" })",
           {1, 2}},
          {"underscore is a wildcard", R"(filter { CustomerId @7 FuzzySearch: "n_ght" })", {1, 2, 5}},
          {"percent is a wildcard", R"(filter { FuzzySearch: "n%t.y" })", {1, 4, 5}},
          {"next version", "filter { NextVersion @8 }", {5}},
          {"ids", "filter { ids { uuids @3 uuids @4 } }", {3, 4}},
      });
}

TEST(RecordsSitesDbFilters, ConfigGroup) {
  // "floor _" within customer 7 matches both of its groups. "r a" without a customer matches the
  // "floor a" groups of two customers, rows 1 and 3.
  ExpectSelections<m::ConfigGroup>(
      m::BeforeListConfigGroup,
      {R"(Id @1 CustomerId @7 GroupName: "floor a")", R"(Id @2 CustomerId @7 GroupName: "floor b")",
       R"(Id @3 CustomerId @9 GroupName: "floor a")"},
      {
          {"empty ids match nothing", "filter { ids {} }", {}},
          {"search within a customer", R"(filter { CustomerId @7 FuzzySearch: "floor _" })", {1, 2}},
          {"search over every customer", R"(filter { FuzzySearch: "r a" })", {1, 3}},
      });
}

TEST(RecordsSitesDbFilters, GroupConfigRelation) {
  // Row 3 is deleted and is hidden by every present filter. Empty ids select nothing, even when a
  // group that matches live rows is given.
  ExpectSelections<m::GroupConfigRelation>(m::BeforeListGroupConfigRelation,
                                           {"Id @1 config_id @10 group_id @20", "Id @2 config_id @11 group_id @20",
                                            "Id @3 config_id @10 group_id @20 DeletedAt { seconds: 1700000000 }"},
                                           {
                                               {"live relations", "filter {}", {1, 2}},
                                               {"group", "filter { GroupId @20 }", {1, 2}},
                                               {"config and group", "filter { ConfigId @10 GroupId @20 }", {1}},
                                               {"empty ids", "filter { ids {} GroupId @20 }", {}},
                                           });
}

TEST(RecordsSitesDbFilters, RobotGroupRelation) {
  // The ids list is not applied: ids @2 still returns rows 1 and 2. The deleted row 3 is still
  // hidden.
  ExpectSelections<m::RobotGroupRelation>(m::BeforeListRobotGroupRelation,
                                          {"Id @1 robot_id @10 group_id @20", "Id @2 robot_id @10 group_id @21",
                                           "Id @3 robot_id @10 group_id @20 DeletedAt { seconds: 1700000000 }"},
                                          {
                                              {"robot", "filter { RobotId @10 }", {1, 2}},
                                              {"robot and group", "filter { RobotId @10 GroupId @20 }", {1}},
                                              {"ids are not read", "filter { ids { uuids @2 } }", {1, 2}},
                                          });
}

TEST(RecordsSitesDbFilters, BoardInfo) {
  // Deleted row 2 shows only without a filter. Asking for its id inside a present filter still
  // leaves it out, so the result is just row 1.
  ExpectSelections<m::BoardInfo>(m::BeforeListBoardInfo, {"Id @1", "Id @2 DeletedAt { seconds: 1700000000 }", "Id @3"},
                                 {
                                     {"no filter lists deleted boards", "", {1, 2, 3}},
                                     {"present filter hides them", "filter {}", {1, 3}},
                                     {"ids", "filter { ids { uuids @1 uuids @2 } }", {1}},
                                     {"empty ids", "filter { ids {} }", {}},
                                 });
}

TEST(RecordsSitesDbFilters, DeviceBoardAssociation) {
  // The filter names its fields deviceId and boardId. Empty ids beside a device select nothing,
  // although rows 1 and 2 match the device.
  ExpectSelections<m::DeviceBoardAssociation>(
      m::BeforeListDeviceBoardAssociation,
      {"Id @1 DeviceId @10 BoardId @20", "Id @2 DeviceId @10 BoardId @21", "Id @3 DeviceId @11 BoardId @20"},
      {
          {"device", "filter { deviceId @10 }", {1, 2}},
          {"device and board", "filter { deviceId @10 boardId @20 }", {1}},
          {"empty ids beside a device", "filter { ids {} deviceId @10 }", {}},
      });
}

TEST(RecordsSitesDbFilters, IotDevice) {
  // The unknown type adds no restriction, so row 4, with no type, is still selected. Ids and
  // NextVersion combine: of @2 and @3, only @3 has version 8.
  ExpectSelections<m::IotDevice>(
      m::BeforeListIotDevice,
      {"id @1 type: IotDeviceTypeLift CustomerId @7", "id @2 type: IotDeviceTypeBs CustomerId @7",
       "id @3 type: IotDeviceTypeBs CustomerId @9 NextVersion @8", "id @4"},
      {
          {"unknown type selects every type", "filter { type: IotDeviceType_UNKNOWN }", {1, 2, 3, 4}},
          {"type", "filter { type: IotDeviceTypeBs }", {2, 3}},
          {"type within a customer", "filter { type: IotDeviceTypeBs CustomerId @7 }", {2}},
          {"ids and next version", "filter { ids { uuids @2 uuids @3 } NextVersion @8 }", {3}},
      });
}

TEST(RecordsSitesDbFilters, IotVendor) {
  // Only row 2 has the Access type. The ids case returns rows 1 and 3 whatever their type.
  ExpectSelections<m::IotVendor>(m::BeforeListIotVendor,
                                 {"id @1 type: IotDeviceTypeLift", "id @2 type: IotDeviceTypeAccess", "id @3"},
                                 {
                                     {"type", "filter { type: IotDeviceTypeAccess }", {2}},
                                     {"ids", "filter { ids { uuids @1 uuids @3 } }", {1, 3}},
                                 });
}

}  // namespace
