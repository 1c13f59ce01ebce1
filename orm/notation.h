// Helpers that list filters use to write their conditions: identifier
// literals and bound identifiers, identifier lists, search patterns and time
// bounds.
#ifndef KESTRUN_ORM_NOTATION_H_
#define KESTRUN_ORM_NOTATION_H_

#include <string>
#include <string_view>

#include "google/protobuf/repeated_ptr_field.h"
#include "google/protobuf/timestamp.pb.h"
#include "orm/query.h"
#include "utils/uuid.pb.h"

namespace kestrun::orm {

// A MySQL hexadecimal literal of the identifier's bytes as they are (no length
// check): "0x" followed by two upper-case hexadecimal digits per byte. An
// identifier without bytes gives "0x00", so that the literal stays valid SQL.
std::string IdLiteral(const ::utils::UUID& id);

// The identifier's raw bytes, to be bound to one "?".
Value IdValue(const ::utils::UUID& id);

// The identifiers' raw bytes as one list value, in order; an empty
// identifier contributes an empty value.
Value IdList(const google::protobuf::RepeatedPtrField<::utils::UUID>& ids);

// The LIKE pattern "%" + text + "%", for a condition "column LIKE ?". Nothing
// in `text` is escaped, so the database's rules for LIKE apply to it: "%"
// matches any run of characters and "_" any one character, and a backslash
// makes the next character stand for itself: "a\b" finds "ab", "a\%" finds
// "a%", and "a\" escapes the closing "%", finding only texts that end in
// "a%". Whether case and accents count is the column's collation's matter
// (they do not in the tables of orm/ddl.h).
std::string Pattern(std::string_view text);

// The timestamp as a UTC time point.
Value TimeValue(const google::protobuf::Timestamp& t);

}  // namespace kestrun::orm

#endif  // KESTRUN_ORM_NOTATION_H_
