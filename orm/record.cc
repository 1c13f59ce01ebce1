/*
 * Converts values between protobuf message fields, record fields and database column Values, and
 * prints the table descriptions used in the record manifests. Writing goes from a message to
 * record fields (IdFromMessage, TextFromMessage, EncodeStored, and the time and duration
 * converters), then from record fields to Values (the *Column builders). Reading goes back through
 * the Read*Column functions, which map NULL to a zero, empty or absent value. KindOf and Mismatch
 * build the shared kind-mismatch errors, CheckFits compares a length with ColumnCapacity, and
 * CheckStrings walks nested messages before they are encoded. Most failures are InvalidArgument
 * errors naming the field or column; the 32-bit range check gives OutOfRange.
 */
#include "orm/record.h"

#include <limits>
#include <utility>
#include <variant>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "robot_libs/base/status_macros.h"
#include "robot_libs/base/utf8.h"
#include "robot_libs/protobuf/uuid.h"

namespace kestrun::orm {
namespace {

constexpr int64_t kNanosPerSecond = 1000000000;

// The name of what a column value holds, for errors.
std::string_view KindOf(const Value& v) {
  // These indices must follow the order of Value's alternatives; reordering the variant would
  // misname kinds in errors. Any index past 6 is reported as "list".
  switch (v.index()) {
    case 0: return "NULL";
    case 1: return "boolean";
    case 2: return "integer";
    case 3: return "float";
    case 4: return "text";
    case 5: return "bytes";
    case 6: return "time";
    default: return "list";
  }
}

// For example, ReadTextColumn on int64_t{3} for column "name" gives "column name: cannot read
// integer as text".
absl::Status Mismatch(const Value& v, std::string_view column, std::string_view want) {
  return absl::InvalidArgumentError(absl::StrFormat("column %s: cannot read %s as %s", column, KindOf(v), want));
}

// An error naming `field` when `size` bytes of `what` ("text", "encoding")
// are more than a column of `column_type` holds.
absl::Status CheckFits(std::string_view field, std::string_view what, size_t size, std::string_view column_type) {
  // The capacity comes from the SQL type text. For "tinyblob", an encoding of 255 bytes passes and
  // one of 256 is refused.
  const size_t capacity = ColumnCapacity(column_type);
  if (size <= capacity) return absl::OkStatus();
  return absl::InvalidArgumentError(absl::StrFormat("%s: %s of %d bytes is longer than its %s column holds (%d)",
                                                    field, what, size, column_type, capacity));
}

absl::Status NotUtf8(std::string_view field) {
  return absl::InvalidArgumentError(absl::StrFormat("%s: text is not valid UTF-8", field));
}

// Checks every string field set in `message`, nested and repeated messages
// included; `path` names `message` and ends as it began.
absl::Status CheckStrings(const google::protobuf::Message& message, std::string& path) {
  using google::protobuf::FieldDescriptor;
  const google::protobuf::Reflection* reflection = message.GetReflection();
  std::vector<const FieldDescriptor*> fields;
  // ListFields returns only fields that are set, extensions included, so unset fields are never
  // visited.
  reflection->ListFields(message, &fields);
  // String accessors may return a reference into scratch, so it must outlive each value read in
  // the loop below.
  std::string scratch;
  for (const FieldDescriptor* f : fields) {
    // Testing type() rather than cpp_type() leaves bytes fields out: they share the string C++
    // type but may hold any bytes.
    const bool text = f->type() == FieldDescriptor::TYPE_STRING;
    if (!text && f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
    // Each field's segment is appended to path and trimmed away afterwards, so sibling fields
    // reuse the same buffer.
    const size_t field_end = path.size();
    // Extensions are written as "(full.name)"; with index segments, paths look like
    // "route.points[1].label".
    absl::StrAppend(&path, ".", f->is_extension() ? absl::StrCat("(", f->full_name(), ")") : f->name());
    const int count = f->is_repeated() ? reflection->FieldSize(message, f) : 1;
    for (int i = 0; i < count; ++i) {
      const size_t element_end = path.size();
      if (f->is_repeated()) absl::StrAppend(&path, "[", i, "]");
      if (text) {
        const std::string& value = f->is_repeated() ? reflection->GetRepeatedStringReference(message, f, i, &scratch)
                                                    : reflection->GetStringReference(message, f, &scratch);
        // The error carries the path as built down to this element.
        if (!base::IsValidUtf8(value)) return NotUtf8(path);
      } else {
        const google::protobuf::Message& nested =
            f->is_repeated() ? reflection->GetRepeatedMessage(message, f, i) : reflection->GetMessage(message, f);
        KESTRUN_RETURN_IF_ERROR(CheckStrings(nested, path));
      }
      // Drop the "[i]" segment before the next element.
      path.resize(element_end);
    }
    path.resize(field_end);
  }
  return absl::OkStatus();
}

}  // namespace

// Each column line prints the column name before the field name, and adds an attribute only when
// it is set, e.g. "  column seq Seq bigint primary_key auto_increment".
std::string DescribeTable(std::string_view table, std::string_view record, absl::Span<const Column> columns) {
  std::string out = absl::StrFormat("table %s %s\n", table, record);
  for (const Column& c : columns) {
    absl::StrAppendFormat(&out, "  column %s %s %s", c.name, c.field, c.type);
    if (!c.default_value.empty()) absl::StrAppendFormat(&out, " default=%s", c.default_value);
    if (!c.index.empty()) absl::StrAppendFormat(&out, " index=%s", c.index);
    if (c.primary_key) out += " primary_key";
    if (c.auto_increment) out += " auto_increment";
    if (c.nullable) out += " nullable";
    out += "\n";
  }
  return out;
}

// A null message gives the zero identifier. On a conversion error the status is returned and out
// is left as it was.
absl::Status IdFromMessage(const utils::UUID* message, ormtype::UUID& out) {
  if (message == nullptr) {
    out = ormtype::UUID();
    return absl::OkStatus();
  }
  absl::StatusOr<ormtype::UUID> id = protobuf::ToUUID(message);
  if (!id.ok()) return id.status();
  out = *id;
  return absl::OkStatus();
}

void IdToMessage(const ormtype::UUID& id, utils::UUID& message) { message = protobuf::FromUUID(id); }

// Copied without range checks or normalising of nanos.
TimePoint TimeFromMessage(const google::protobuf::Timestamp& t) { return TimePoint{t.seconds(), t.nanos()}; }

void TimeToMessage(const TimePoint& t, google::protobuf::Timestamp& message) {
  message.set_seconds(t.seconds);
  message.set_nanos(t.nanos);
}

// For example, 9223372036 s and 854775808 ns is one past the int64_t maximum and returns the
// maximum; 10000000000 s would wrap to a negative count in 64-bit arithmetic.
int64_t DurationToNanos(const google::protobuf::Duration& d) {
  // 128 bits hold any seconds * 1e9 + nanos of 64-bit and 32-bit parts.
  const __int128 nanos = static_cast<__int128>(d.seconds()) * kNanosPerSecond + d.nanos();
  if (nanos > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
  if (nanos < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(nanos);
}

void NanosToDuration(int64_t nanos, google::protobuf::Duration& message) {
  // Division truncates towards zero, so both parts carry the sign of nanos.
  message.set_seconds(nanos / kNanosPerSecond);
  message.set_nanos(static_cast<int32_t>(nanos % kNanosPerSecond));
}

// UTF-8 is checked before length, and out is assigned only when both checks pass.
absl::Status TextFromMessage(const std::string& text, std::string_view field, std::string_view column_type,
                             std::string& out) {
  if (!base::IsValidUtf8(text)) return NotUtf8(field);
  KESTRUN_RETURN_IF_ERROR(CheckFits(field, "text", text.size(), column_type));
  out = text;
  return absl::OkStatus();
}

absl::Status EncodeStored(const google::protobuf::Message* message, std::string_view field,
                          std::string_view column_type, std::optional<std::string>& out) {
  // Reset first, so every error path leaves out as NULL rather than a stale encoding.
  out.reset();
  if (message == nullptr) return absl::OkStatus();
  // Checked before encoding, which would only log such text.
  std::string path(field);
  KESTRUN_RETURN_IF_ERROR(CheckStrings(*message, path));
  std::string data;
  if (!message->SerializeToString(&data)) return absl::InvalidArgumentError(absl::StrFormat("cannot encode %s", field));
  // The length check runs on the encoded bytes, since the column stores the encoding and not the
  // message.
  KESTRUN_RETURN_IF_ERROR(CheckFits(field, "encoding", data.size(), column_type));
  out = std::move(data);
  return absl::OkStatus();
}

absl::Status DecodeStored(const std::optional<std::string>& data, std::string_view field,
                          google::protobuf::MessageLite& message) {
  // A NULL and a zero-length value both clear the message, so a present empty message survives a
  // round trip.
  if (!data.has_value() || data->empty()) {
    message.Clear();
    return absl::OkStatus();
  }
  if (!message.ParseFromString(*data)) return absl::InvalidArgumentError(absl::StrFormat("cannot decode %s", field));
  return absl::OkStatus();
}

Value BytesColumn(const std::string& s) {
  // An empty string becomes NULL; ReadBytesColumn turns NULL back into an empty string, so the
  // round trip holds.
  if (s.empty()) return std::monostate();
  return Bytes{s};
}

Value TimeColumn(const std::optional<TimePoint>& t) {
  if (!t.has_value()) return std::monostate();
  return *t;
}

Value DurationColumn(const std::optional<int64_t>& nanos) {
  if (!nanos.has_value()) return std::monostate();
  return *nanos;
}

// Unlike BytesColumn, a present zero-length encoding stays a zero-length Bytes and only nullopt
// becomes NULL.
Value StoredColumn(const std::optional<std::string>& data) {
  if (!data.has_value()) return std::monostate();
  return Bytes{*data};
}

// Bytes and text are both handed to Scan, and NULL is passed as nullopt for Scan to handle; a Scan
// error is wrapped as InvalidArgument with the column name. A five-byte value such as "short" is
// refused.
absl::Status ReadIdColumn(const Value& v, std::string_view column, ormtype::UUID& out) {
  std::optional<std::string_view> raw;
  if (const auto* b = std::get_if<Bytes>(&v)) {
    raw = b->data;
  } else if (const auto* s = std::get_if<std::string>(&v)) {
    raw = *s;
  } else if (!std::holds_alternative<std::monostate>(v)) {
    return Mismatch(v, column, "an identifier");
  }
  out = ormtype::UUID();
  absl::Status st = out.Scan(raw);
  if (!st.ok()) return absl::InvalidArgumentError(absl::StrFormat("column %s: %s", column, st.message()));
  return absl::OkStatus();
}

// Bytes are also accepted as text; NULL gives the empty string.
absl::Status ReadTextColumn(const Value& v, std::string_view column, std::string& out) {
  if (const auto* s = std::get_if<std::string>(&v)) {
    out = *s;
  } else if (const auto* b = std::get_if<Bytes>(&v)) {
    out = b->data;
  } else if (std::holds_alternative<std::monostate>(v)) {
    out.clear();
  } else {
    return Mismatch(v, column, "text");
  }
  return absl::OkStatus();
}

// A boolean reads as 1 or 0, and NULL as 0.
absl::Status ReadInt64Column(const Value& v, std::string_view column, int64_t& out) {
  if (const auto* i = std::get_if<int64_t>(&v)) {
    out = *i;
  } else if (const auto* b = std::get_if<bool>(&v)) {
    out = *b ? 1 : 0;
  } else if (std::holds_alternative<std::monostate>(v)) {
    out = 0;
  } else {
    return Mismatch(v, column, "an integer");
  }
  return absl::OkStatus();
}

absl::Status ReadInt32Column(const Value& v, std::string_view column, int32_t& out) {
  int64_t wide = 0;
  if (absl::Status st = ReadInt64Column(v, column, wide); !st.ok()) return st;
  // For example, 1 << 31 (2147483648) is one past the int32_t maximum and gives OutOfRange.
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
    return absl::OutOfRangeError(absl::StrFormat("column %s: %d is out of the 32-bit range", column, wide));
  }
  out = static_cast<int32_t>(wide);
  return absl::OkStatus();
}

// A double is narrowed to float and an integer converted to float, so integers beyond float's
// exact range lose precision.
absl::Status ReadFloatColumn(const Value& v, std::string_view column, float& out) {
  if (const auto* d = std::get_if<double>(&v)) {
    out = static_cast<float>(*d);
  } else if (const auto* i = std::get_if<int64_t>(&v)) {
    out = static_cast<float>(*i);
  } else if (std::holds_alternative<std::monostate>(v)) {
    out = 0;
  } else {
    return Mismatch(v, column, "a float");
  }
  return absl::OkStatus();
}

absl::Status ReadBoolColumn(const Value& v, std::string_view column, bool& out) {
  // A boolean column is tinyint(1), which the database may deliver as an integer.
  if (const auto* b = std::get_if<bool>(&v)) {
    out = *b;
  } else if (const auto* i = std::get_if<int64_t>(&v)) {
    out = *i != 0;
  } else if (std::holds_alternative<std::monostate>(v)) {
    out = false;
  } else {
    return Mismatch(v, column, "a boolean");
  }
  return absl::OkStatus();
}

absl::Status ReadBytesColumn(const Value& v, std::string_view column, std::string& out) {
  if (const auto* b = std::get_if<Bytes>(&v)) {
    out = b->data;
  } else if (const auto* s = std::get_if<std::string>(&v)) {
    out = *s;
  } else if (std::holds_alternative<std::monostate>(v)) {
    out.clear();
  } else {
    return Mismatch(v, column, "bytes");
  }
  return absl::OkStatus();
}

// Only a TimePoint is accepted; text such as "2020" is a mismatch, and NULL gives an absent time.
absl::Status ReadTimeColumn(const Value& v, std::string_view column, std::optional<TimePoint>& out) {
  if (const auto* t = std::get_if<TimePoint>(&v)) {
    out = *t;
  } else if (std::holds_alternative<std::monostate>(v)) {
    out.reset();
  } else {
    return Mismatch(v, column, "a time");
  }
  return absl::OkStatus();
}

// A duration column holds nanoseconds as an integer; NULL gives an absent duration.
absl::Status ReadDurationColumn(const Value& v, std::string_view column, std::optional<int64_t>& out) {
  if (const auto* i = std::get_if<int64_t>(&v)) {
    out = *i;
  } else if (std::holds_alternative<std::monostate>(v)) {
    out.reset();
  } else {
    return Mismatch(v, column, "a duration");
  }
  return absl::OkStatus();
}

// NULL gives nullopt, which DecodeStored then turns into an empty message.
absl::Status ReadStoredColumn(const Value& v, std::string_view column, std::optional<std::string>& out) {
  if (const auto* b = std::get_if<Bytes>(&v)) {
    out = b->data;
  } else if (const auto* s = std::get_if<std::string>(&v)) {
    out = *s;
  } else if (std::holds_alternative<std::monostate>(v)) {
    out.reset();
  } else {
    return Mismatch(v, column, "bytes");
  }
  return absl::OkStatus();
}

absl::Status ColumnCountError(std::string_view record, size_t want, size_t got) {
  return absl::InvalidArgumentError(absl::StrFormat("%s has %d columns, got %d values", record, want, got));
}

}  // namespace kestrun::orm
