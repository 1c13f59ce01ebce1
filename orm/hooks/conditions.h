// Conditions that many list filters share.
#ifndef KESTRUN_ORM_HOOKS_CONDITIONS_H_
#define KESTRUN_ORM_HOOKS_CONDITIONS_H_

#include <string>

#include "orm/notation.h"
#include "orm/query.h"
#include "utils/uuid.pb.h"

namespace kestrun::orm::hooks {

// "<column> = 0x..." with the identifier written as a hexadecimal literal.
inline std::string IdEquals(const char* column, const ::utils::UUID& id) {
  return std::string(column) + " = " + IdLiteral(id);
}

inline constexpr char kNotDeleted[] = "deleted_at IS NULL";

// Rows with the deletion time set, or rows without it.
inline Query WhereDeleted(const Query& query, bool deleted) {
  return query.Where(deleted ? "NOT (deleted_at IS NULL)" : kNotDeleted);
}

}  // namespace kestrun::orm::hooks

#endif  // KESTRUN_ORM_HOOKS_CONDITIONS_H_
