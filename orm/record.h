// The record runtime: column metadata, the conversions of the field kinds
// between messages, records and column values, and the optional conversion
// hooks. Generated records (protoc-gen-kestrun-orm) are built on it.
#ifndef KESTRUN_ORM_RECORD_H_
#define KESTRUN_ORM_RECORD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/types/span.h"
#include "google/protobuf/duration.pb.h"
#include "google/protobuf/message.h"
#include "google/protobuf/message_lite.h"
#include "google/protobuf/timestamp.pb.h"
#include "orm/column_types.h"
#include "orm/query.h"
#include "robot_libs/ormtype/uuid.h"
#include "utils/uuid.pb.h"

namespace kestrun::orm {

// One column of a record's table. Columns stand in the order of the record's
// fields.
struct Column {
  std::string_view field;          // record field name, e.g. "CustomerId"
  std::string_view name;           // column name, e.g. "customer_id"
  std::string_view type;           // SQL type text (MySQL 8), see column_types.h
  std::string_view default_value;  // e.g. "(UUID_TO_BIN(UUID()))"; empty when none
  std::string_view index;          // e.g. "idx_customer_id"; empty when none
  bool primary_key = false;
  bool auto_increment = false;
  bool nullable = false;
};

// The table block of the record manifests:
//   table <table> <record>
//     column <name> <field> <type> [default=<text>] [index=<name>] [primary_key] [auto_increment] [nullable]
// each line ending in "\n".
std::string DescribeTable(std::string_view table, std::string_view record, absl::Span<const Column> columns);

// Conversion hooks. A type provides one by specialising the template with
//   static absl::Status Call(const Context& ctx, Target& target);
// BeforeToORM<E> and AfterToORM<E> are provided for a message type E and get
// the record being filled; BeforeToPB<R> and AfterToPB<R> for a record type R
// and get the message being filled. The specialisation must be visible
// wherever the record's header is (see kestrun_orm_library's HOOKS). A Before
// hook's error ends the conversion; an After hook's error is returned beside
// the filled result.
template <typename T>
struct BeforeToORM {
  using NotProvided = void;
};
template <typename T>
struct AfterToORM {
  using NotProvided = void;
};
template <typename T>
struct BeforeToPB {
  using NotProvided = void;
};
template <typename T>
struct AfterToPB {
  using NotProvided = void;
};

// Every specialisation provides its hook: one without a fitting Call does
// not compile, rather than be skipped.
template <typename Hook, typename = void>
struct IsHookProvided : std::true_type {};
template <typename Hook>
struct IsHookProvided<Hook, std::void_t<typename Hook::NotProvided>> : std::false_type {};

template <typename Hook, typename Target>
absl::Status RunHook(const Context& ctx, Target& target) {
  if constexpr (IsHookProvided<Hook>::value) {
    return Hook::Call(ctx, target);
  } else {
    return absl::OkStatus();
  }
}

// --- Message fields to record fields ---

// An absent identifier gives 16 zero bytes; a present one must hold exactly
// 16 bytes ("invalid UUID (got N bytes)").
absl::Status IdFromMessage(const utils::UUID* message, ormtype::UUID& out);
// A present identifier holding a copy of the 16 bytes, also for zero.
void IdToMessage(const ormtype::UUID& id, utils::UUID& message);

// Seconds and nanoseconds as they are: the whole Timestamp range.
TimePoint TimeFromMessage(const google::protobuf::Timestamp& t);
void TimeToMessage(const TimePoint& t, google::protobuf::Timestamp& message);

// The length in nanoseconds, saturating at the limits of int64_t.
int64_t DurationToNanos(const google::protobuf::Duration& d);
// Whole seconds and the remaining nanoseconds, both with the sign of `nanos`.
void NanosToDuration(int64_t nanos, google::protobuf::Duration& message);

// Sets `out` to the text of a string field for a column of `column_type`.
// Text that is not valid UTF-8, or longer than the column holds, is refused
// with an error naming `field`: the database would refuse or cut it.
absl::Status TextFromMessage(const std::string& text, std::string_view field, std::string_view column_type,
                             std::string& out);

// Sets `out` to the binary encoding of a stored message for a column of
// `column_type`: absent (nullptr) gives NULL (nullopt), a present message with
// no field set a zero-length value. A string field anywhere inside the message
// that is not valid UTF-8 is refused with an error naming its path from
// `field` ("route.points[1].label"), since such an encoding never decodes
// again; an encoding longer than the column holds is refused with an error
// naming `field`, rather than be cut short by the database.
absl::Status EncodeStored(const google::protobuf::Message* message, std::string_view field,
                          std::string_view column_type, std::optional<std::string>& out);
// Decodes a stored message; NULL and a zero-length value give an empty one.
absl::Status DecodeStored(const std::optional<std::string>& data, std::string_view field,
                          google::protobuf::MessageLite& message);

// --- Record fields to column values and back ---
// Empty byte strings are stored as NULL; every optional is NULL when empty.
// What the database gives back is not always what was written:
// - a float column (FLOAT) keeps no sign of zero: -0.0 reads back as +0.0;
//   NaN and the infinities are refused by the server (out of range);
// - a time column (datetime(6)) keeps microseconds; finer nanoseconds are
//   lost;
// - an absent identifier is stored as 16 zero bytes and reads back as a
//   present identifier of 16 zero bytes;
// - an absent stored message is stored as NULL and reads back as a present
//   empty message (see DecodeStored).

inline Value IdColumn(const ormtype::UUID& id) { return Bytes{id.MarshalBinary()}; }
inline Value TextColumn(const std::string& s) { return s; }
inline Value Int32Column(int32_t v) { return int64_t{v}; }
inline Value Int64Column(int64_t v) { return v; }
inline Value FloatColumn(float v) { return static_cast<double>(v); }
inline Value BoolColumn(bool v) { return v; }
Value BytesColumn(const std::string& s);
Value TimeColumn(const std::optional<TimePoint>& t);
Value DurationColumn(const std::optional<int64_t>& nanos);
Value StoredColumn(const std::optional<std::string>& data);

// Each reads one column value as the database delivers it; a value of a
// kind the column cannot hold is an error naming `column`.
absl::Status ReadIdColumn(const Value& v, std::string_view column, ormtype::UUID& out);
absl::Status ReadTextColumn(const Value& v, std::string_view column, std::string& out);
absl::Status ReadInt32Column(const Value& v, std::string_view column, int32_t& out);
absl::Status ReadInt64Column(const Value& v, std::string_view column, int64_t& out);
absl::Status ReadFloatColumn(const Value& v, std::string_view column, float& out);
absl::Status ReadBoolColumn(const Value& v, std::string_view column, bool& out);
absl::Status ReadBytesColumn(const Value& v, std::string_view column, std::string& out);
absl::Status ReadTimeColumn(const Value& v, std::string_view column, std::optional<TimePoint>& out);
absl::Status ReadDurationColumn(const Value& v, std::string_view column, std::optional<int64_t>& out);
absl::Status ReadStoredColumn(const Value& v, std::string_view column, std::optional<std::string>& out);

// "<record> has <want> columns, got <got> values".
absl::Status ColumnCountError(std::string_view record, size_t want, size_t got);

}  // namespace kestrun::orm

#endif  // KESTRUN_ORM_RECORD_H_
