// Evaluation of filter trees (toolkit.api.Filtering) against objects, and the
// setters that build the trees.
//
// A tree holds logical operators and conditions. Six node kinds evaluate:
// LogicalOperator, StringCondition, NumberCondition, NullCondition,
// StringArrayCondition and NumberArrayCondition; NormalCondition and
// NormalArrayCondition can be carried but not evaluated. Every Filter returns
// the verdict or the first error met; evaluation reads the tree and the object
// only, so one tree may be evaluated from several threads at once.
//
// A condition looks up the field named by the first element of its
// `field_path` (further elements are not used): in a protocol-buffer message
// the first field, in declaration order, whose proto name or JSON name equals
// it; in a Record the first member whose JSON name equals it.
#ifndef KESTRUN_QUERY_FILTERING_H_
#define KESTRUN_QUERY_FILTERING_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <google/protobuf/message.h>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "query/collection_operators.pb.h"

namespace kestrun::query {

// A value as field lookup finds it.
class FieldValue {
 public:
  enum class Kind {
    kNone,       // no such field
    kText,
    kSigned,     // signed integers of any width (enumerations included)
    kUnsigned,   // unsigned integers of any width
    kFloat,      // 32- or 64-bit floating point
    kReference,  // a pointer-like value, possibly null
    kOther,      // anything else: booleans, byte strings, lists, maps, records
  };

  // No value.
  FieldValue() = default;
  static FieldValue Text(std::string text);
  static FieldValue Signed(int64_t value);
  static FieldValue Unsigned(uint64_t value);
  static FieldValue Float(double value);
  // A reference to `target`, which may itself be a reference.
  static FieldValue Reference(FieldValue target);
  static FieldValue NullReference();
  static FieldValue Other();

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  // The number of a kSigned, kUnsigned or kFloat value as a double.
  double number() const;
  // The target of a non-null reference, nullptr for a null one.
  const FieldValue* target() const { return target_.get(); }

 private:
  Kind kind_ = Kind::kNone;
  std::string text_;
  int64_t signed_ = 0;
  uint64_t unsigned_ = 0;
  double float_ = 0;
  std::shared_ptr<const FieldValue> target_;
};

// A record other than a protocol-buffer message that filters look into.
class Record {
 public:
  struct Member {
    std::string name;  // the member's own name
    // Its declared JSON name, optionally followed by a comma and options
    // ("id,omitempty"); empty when none is declared.
    std::string json;
    FieldValue value;
  };

  virtual ~Record() = default;
  // The members in declaration order.
  virtual std::vector<Member> Members() const = 0;
};

// A record that decides on whole filters itself; Filter(const Filtering*,
// ...) hands such an object the filter instead of evaluating the tree.
class Matcher {
 public:
  virtual ~Matcher() = default;
  virtual absl::StatusOr<bool> Match(const toolkit::api::Filtering& filtering) const = 0;
};

// What a filter is evaluated against: a protocol-buffer message, a Record
// (which may also be a Matcher), or nothing. Holds a pointer; the object must
// outlive the call.
class Object {
 public:
  Object() = default;
  Object(std::nullptr_t) {}
  Object(const ::google::protobuf::Message* message) : message_(message) {}
  Object(const ::google::protobuf::Message& message) : message_(&message) {}
  Object(const Record* record);
  Object(const Record& record) : Object(&record) {}

  const ::google::protobuf::Message* message() const { return message_; }
  const Record* record() const { return record_; }
  const Matcher* matcher() const { return matcher_; }

 private:
  const ::google::protobuf::Message* message_ = nullptr;
  const Record* record_ = nullptr;
  const Matcher* matcher_ = nullptr;
};

// A condition's field does not hold the kind of value that it needs (also
// when the object has no such field, or the path is empty).
struct TypeMismatchError {
  std::string ReqType;
  std::vector<std::string> FieldPath;

  // "<path joined with .> is not a <ReqType> type"
  std::string Error() const;
  // InvalidArgument with Error() as message, carrying this record.
  absl::Status ToStatus() const;
  // The record that ToStatus put into `status`, if any.
  static std::optional<TypeMismatchError> FromStatus(const absl::Status& status);
};

// A condition's operator is not one of its type's.
struct UnsupportedOperatorError {
  std::string Type;
  std::string Op;  // the operator's name, or its decimal number when it has none

  // "<Op> is not supported for <Type> type"
  std::string Error() const;
  absl::Status ToStatus() const;
  static std::optional<UnsupportedOperatorError> FromStatus(const absl::Status& status);
};

// Whether `object` passes the filter. An absent filter passes everything; a
// Matcher decides itself; otherwise the root is evaluated. A root that is
// unset or of a kind that does not evaluate is an error.
absl::StatusOr<bool> Filter(const toolkit::api::Filtering* filtering, Object object);

// The left side decides alone when AND meets false (the result is
// `is_negative`) or OR meets true (the result is !`is_negative`); otherwise
// the result is the right side's, inverted when `is_negative`. A side that is
// needed but unset or does not evaluate is an error.
absl::StatusOr<bool> Filter(const toolkit::api::LogicalOperator& op, Object object);
absl::StatusOr<bool> Filter(const toolkit::api::StringCondition& condition, Object object);
absl::StatusOr<bool> Filter(const toolkit::api::NumberCondition& condition, Object object);
absl::StatusOr<bool> Filter(const toolkit::api::NullCondition& condition, Object object);
absl::StatusOr<bool> Filter(const toolkit::api::StringArrayCondition& condition, Object object);
absl::StatusOr<bool> Filter(const toolkit::api::NumberArrayCondition& condition, Object object);

// Store a copy of `node` in the slot as its kind, or clear the slot when
// `node` is null. A node of a kind that does not evaluate, or of any other
// type, leaves the slot as it was and is an error naming its type.
absl::Status SetRoot(toolkit::api::Filtering& filtering, const ::google::protobuf::Message* node);
absl::Status SetLeft(toolkit::api::LogicalOperator& op, const ::google::protobuf::Message* node);
absl::Status SetRight(toolkit::api::LogicalOperator& op, const ::google::protobuf::Message* node);

}  // namespace kestrun::query

#endif  // KESTRUN_QUERY_FILTERING_H_
