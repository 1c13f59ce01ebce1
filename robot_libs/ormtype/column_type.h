// The SQL column type of an identifier: the one spelling that the identifier
// type, the record runtime and the record generator share.
#ifndef KESTRUN_ROBOT_LIBS_ORMTYPE_COLUMN_TYPE_H_
#define KESTRUN_ROBOT_LIBS_ORMTYPE_COLUMN_TYPE_H_

#include <string_view>

namespace kestrun::ormtype {

inline constexpr std::string_view kUUIDColumnType = "binary(16)";

}  // namespace kestrun::ormtype

#endif  // KESTRUN_ROBOT_LIBS_ORMTYPE_COLUMN_TYPE_H_
