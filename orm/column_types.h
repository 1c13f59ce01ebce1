// The SQL column types (MySQL 8) of the record field kinds, in one place for
// the record generator and the record runtime. A field option may name
// another type; identifiers, byte strings and stored messages have the types
// the records are defined with.
#ifndef KESTRUN_ORM_COLUMN_TYPES_H_
#define KESTRUN_ORM_COLUMN_TYPES_H_

#include <cstddef>
#include <string_view>

#include "robot_libs/ormtype/column_type.h"

namespace kestrun::orm {

inline constexpr std::string_view kIdColumnType = ormtype::kUUIDColumnType;
inline constexpr std::string_view kTextColumnType = "longtext";
inline constexpr std::string_view kInt32ColumnType = "int";
inline constexpr std::string_view kInt64ColumnType = "bigint";
inline constexpr std::string_view kFloatColumnType = "float";
inline constexpr std::string_view kBoolColumnType = "boolean";
inline constexpr std::string_view kBytesColumnType = "bytea";
inline constexpr std::string_view kTimeColumnType = "datetime(6)";
inline constexpr std::string_view kDurationColumnType = "bigint";
// A stored message whose field option names no type.
inline constexpr std::string_view kStoredMessageColumnType = "longblob";

// The most bytes a column of `type` holds: 255 for "tinyblob" and
// "tinytext", 65,535 for "blob" and "text", 16,777,215 for "mediumblob" and
// "mediumtext"; no limit below 4 GiB for the others.
constexpr size_t ColumnCapacity(std::string_view type) {
  if (type == "tinyblob" || type == "tinytext") return 255;
  if (type == "blob" || type == "text") return 65535;
  if (type == "mediumblob" || type == "mediumtext") return 16777215;
  return 4294967295u;
}

}  // namespace kestrun::orm

#endif  // KESTRUN_ORM_COLUMN_TYPES_H_
