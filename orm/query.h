// The query handle that list filters add their conditions to, and the values
// that travel between records, conditions and the database.
//
// A condition is SQL text with "?" placeholders; its values are bound, never
// written into the text. Rendering AND-combines the conditions for MySQL 8.
#ifndef KESTRUN_ORM_QUERY_H_
#define KESTRUN_ORM_QUERY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "absl/status/statusor.h"

namespace kestrun::orm {

// Raw bytes, bound as a binary parameter (text is bound as text).
struct Bytes {
  std::string data;
  friend bool operator==(const Bytes& a, const Bytes& b) { return a.data == b.data; }
  friend bool operator!=(const Bytes& a, const Bytes& b) { return !(a == b); }
};

// A point in time in UTC: seconds since 1970-01-01T00:00:00Z and the
// nanoseconds within that second (0 to 999,999,999), over the whole range of
// a protobuf Timestamp.
struct TimePoint {
  int64_t seconds = 0;
  int32_t nanos = 0;
  friend bool operator==(const TimePoint& a, const TimePoint& b) {
    return a.seconds == b.seconds && a.nanos == b.nanos;
  }
  friend bool operator!=(const TimePoint& a, const TimePoint& b) { return !(a == b); }
};

// One bound parameter; std::monostate is NULL.
using Scalar = std::variant<std::monostate, bool, int64_t, double, std::string, Bytes, TimePoint>;

// A list bound to one "?": it renders as "(?, ?, ...)" with one parameter per
// item, and as "(NULL)" when empty, which matches no row.
struct List {
  std::vector<Scalar> items;
  friend bool operator==(const List& a, const List& b) { return a.items == b.items; }
  friend bool operator!=(const List& a, const List& b) { return !(a == b); }
};

// A value bound to one "?" of a condition, or read from one column.
using Value = std::variant<std::monostate, bool, int64_t, double, std::string, Bytes, TimePoint, List>;

// The value as one bound parameter; std::nullopt for a List.
std::optional<Scalar> AsScalar(const Value& value);

struct Condition {
  std::string text;
  std::vector<Value> values;
  friend bool operator==(const Condition& a, const Condition& b) {
    return a.text == b.text && a.values == b.values;
  }
  friend bool operator!=(const Condition& a, const Condition& b) { return !(a == b); }
};

// The caller's request context. Conversions and hooks pass it on and use
// nothing of it.
struct Context {};

// An immutable list of conditions. Copies are cheap enough for the handful of
// conditions a list filter adds.
class Query {
 public:
  // A new handle with one more condition; this one is unchanged.
  [[nodiscard]] Query Where(std::string condition, std::vector<Value> values = {}) const;

  const std::vector<Condition>& conditions() const { return conditions_; }

  struct Rendered {
    std::string sql;
    std::vector<Scalar> params;  // one per "?" of `sql`, in order
  };

  // The body of a WHERE clause for MySQL 8: the conditions AND-combined, each
  // parenthesised when there is more than one, so that an OR inside one
  // condition stays inside it; "" when there is none. A List value expands
  // its "?" to "(?, ?, ...)", or fills the parentheses already written around
  // it ("id IN (?)"); an empty list gives "(NULL)". A "?" inside a quoted
  // literal or identifier is not a placeholder. Error when a condition's
  // placeholder count differs from its value count.
  absl::StatusOr<Rendered> RenderWhere() const;

 private:
  std::vector<Condition> conditions_;
};

}  // namespace kestrun::orm

#endif  // KESTRUN_ORM_QUERY_H_
