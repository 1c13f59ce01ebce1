/*
 * Evaluates a Filtering tree against one object, which is either a protobuf message read by
 * reflection or a Record read through its members, and builds such trees slot by slot. Filter
 * hands the whole tree to the object's own Matcher when the record is one. Otherwise EvalNode
 * dispatches the root: conditions look up the first field-path element, follow presence references
 * and compare, while operators are walked with an explicit stack. Failures are InvalidArgument
 * statuses, and type mismatches and unsupported operators carry a length-prefixed payload that
 * FromStatus reads back. SetRoot, SetLeft and SetRight copy a condition or operator into the oneof
 * member of matching type.
 */
#include "query/filtering.h"

#include <locale.h>
#include <wctype.h>

#include <charconv>
#include <memory>
#include <string_view>
#include <utility>

#include <google/protobuf/descriptor.h>
#include <re2/re2.h>

#include "absl/strings/cord.h"
#include "robot_libs/base/utf8.h"

namespace kestrun::query {
namespace {

using ::google::protobuf::Descriptor;
using ::google::protobuf::FieldDescriptor;
using ::google::protobuf::Message;
using ::google::protobuf::Reflection;
using toolkit::api::Filtering;
using toolkit::api::LogicalOperator;
using toolkit::api::NullCondition;
using toolkit::api::NumberArrayCondition;
using toolkit::api::NumberCondition;
using toolkit::api::StringArrayCondition;
using toolkit::api::StringCondition;

// ---- Error records ---------------------------------------------------------

constexpr char kTypeMismatchUrl[] = "type.kestrun/query.TypeMismatchError";
constexpr char kUnsupportedOperatorUrl[] = "type.kestrun/query.UnsupportedOperatorError";

// Payload of an error record: each text as its decimal length, ':' and its bytes.
std::string EncodeTexts(const std::vector<std::string>& texts) {
  // {"string","a","b"} encodes as "6:string1:a1:b"; the length prefix lets a text contain ':'
  // itself.
  std::string out;
  for (const std::string& t : texts) {
    out += std::to_string(t.size());
    out += ':';
    out += t;
  }
  return out;
}

std::optional<std::vector<std::string>> DecodeTexts(std::string_view in) {
  std::vector<std::string> texts;
  // An empty input decodes to an empty list of texts.
  while (!in.empty()) {
    const size_t colon = in.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    size_t n = 0;
    auto [end, ec] = std::from_chars(in.data(), in.data() + colon, n);
    // The length must be all digits ending at the colon and no longer than what follows. "3:ab" or
    // ":x" therefore give nullopt instead of reading past the end.
    if (ec != std::errc() || end != in.data() + colon || n > in.size() - colon - 1) return std::nullopt;
    texts.emplace_back(in.substr(colon + 1, n));
    // Drops the length, the colon and the text, so the next record starts at the front.
    in.remove_prefix(colon + 1 + n);
  }
  return texts;
}

std::optional<std::vector<std::string>> PayloadTexts(const absl::Status& status, const char* url) {
  // A status with no payload under this URL gives nullopt.
  const auto payload = status.GetPayload(url);
  if (!payload.has_value()) return std::nullopt;
  return DecodeTexts(std::string(*payload));
}

absl::Status WithPayload(std::string message, const char* url, const std::vector<std::string>& texts) {
  // Both error kinds are InvalidArgument; only the payload URL tells them apart.
  absl::Status status = absl::InvalidArgumentError(message);
  status.SetPayload(url, absl::Cord(EncodeTexts(texts)));
  return status;
}

// ---- Node kinds ------------------------------------------------------------

enum class NodeKind {
  // An unset slot gives kNone.
  kNone,
  kOperator,
  kString,
  kNumber,
  kNull,
  kStringArray,
  kNumberArray,
  // kNormal and kNormalArray are recognised, but EvalCondition has no case for them.
  kNormal,
  kNormalArray,
};

// What a root, left or right slot holds.
struct Node {
  NodeKind kind = NodeKind::kNone;
  // Points into the Filtering or LogicalOperator it came from, so it is valid only while that
  // message lives and its slot is unchanged.
  const Message* message = nullptr;
};

// Maps each root oneof case to a kind and the held message; ROOT_NOT_SET gives a kNone node with a
// null message.
Node RootOf(const Filtering& f) {
  switch (f.root_case()) {
    case Filtering::kOperator: return {NodeKind::kOperator, &f.operator_()};
    case Filtering::kStringCondition: return {NodeKind::kString, &f.string_condition()};
    case Filtering::kNumberCondition: return {NodeKind::kNumber, &f.number_condition()};
    case Filtering::kNullCondition: return {NodeKind::kNull, &f.null_condition()};
    case Filtering::kStringArrayCondition: return {NodeKind::kStringArray, &f.string_array_condition()};
    case Filtering::kNumberArrayCondition: return {NodeKind::kNumberArray, &f.number_array_condition()};
    case Filtering::kNormalCondition: return {NodeKind::kNormal, &f.normal_condition()};
    case Filtering::kNormalArrayCondition: return {NodeKind::kNormalArray, &f.normal_array_condition()};
    case Filtering::ROOT_NOT_SET: break;
  }
  return {};
}

// The same mapping, applied to an operator's left oneof.
Node LeftOf(const LogicalOperator& op) {
  switch (op.left_case()) {
    case LogicalOperator::kLeftOperator: return {NodeKind::kOperator, &op.left_operator()};
    case LogicalOperator::kLeftStringCondition: return {NodeKind::kString, &op.left_string_condition()};
    case LogicalOperator::kLeftNumberCondition: return {NodeKind::kNumber, &op.left_number_condition()};
    case LogicalOperator::kLeftNullCondition: return {NodeKind::kNull, &op.left_null_condition()};
    case LogicalOperator::kLeftStringArrayCondition:
      return {NodeKind::kStringArray, &op.left_string_array_condition()};
    case LogicalOperator::kLeftNumberArrayCondition:
      return {NodeKind::kNumberArray, &op.left_number_array_condition()};
    case LogicalOperator::kLeftNormalCondition: return {NodeKind::kNormal, &op.left_normal_condition()};
    case LogicalOperator::kLeftNormalArrayCondition:
      return {NodeKind::kNormalArray, &op.left_normal_array_condition()};
    case LogicalOperator::LEFT_NOT_SET: break;
  }
  return {};
}

// The same mapping, applied to an operator's right oneof.
Node RightOf(const LogicalOperator& op) {
  switch (op.right_case()) {
    case LogicalOperator::kRightOperator: return {NodeKind::kOperator, &op.right_operator()};
    case LogicalOperator::kRightStringCondition: return {NodeKind::kString, &op.right_string_condition()};
    case LogicalOperator::kRightNumberCondition: return {NodeKind::kNumber, &op.right_number_condition()};
    case LogicalOperator::kRightNullCondition: return {NodeKind::kNull, &op.right_null_condition()};
    case LogicalOperator::kRightStringArrayCondition:
      return {NodeKind::kStringArray, &op.right_string_array_condition()};
    case LogicalOperator::kRightNumberArrayCondition:
      return {NodeKind::kNumberArray, &op.right_number_array_condition()};
    case LogicalOperator::kRightNormalCondition: return {NodeKind::kNormal, &op.right_normal_condition()};
    case LogicalOperator::kRightNormalArrayCondition:
      return {NodeKind::kNormalArray, &op.right_normal_array_condition()};
    case LogicalOperator::RIGHT_NOT_SET: break;
  }
  return {};
}

// How error texts name what a slot holds: the message's full type name.
std::string KindName(const Node& node) {
  return node.message != nullptr ? node.message->GetDescriptor()->full_name() : "<none>";
}

// Used for unset slots and for kinds the evaluator has no case for.
absl::Status NotAnExpression(const Node& node) {
  return absl::InvalidArgumentError(KindName(node) + " type does not implement FilteringExpression");
}

// ---- Field lookup ----------------------------------------------------------

FieldValue ScalarOf(const Message& m, const Reflection& r, const FieldDescriptor* f) {
  // Bytes, bool and message fields come back as Other, so no condition accepts them; an enum reads
  // as its signed number.
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_STRING:
      if (f->type() == FieldDescriptor::TYPE_BYTES) return FieldValue::Other();
      return FieldValue::Text(r.GetString(m, f));
    case FieldDescriptor::CPPTYPE_INT32: return FieldValue::Signed(r.GetInt32(m, f));
    case FieldDescriptor::CPPTYPE_INT64: return FieldValue::Signed(r.GetInt64(m, f));
    case FieldDescriptor::CPPTYPE_UINT32: return FieldValue::Unsigned(r.GetUInt32(m, f));
    case FieldDescriptor::CPPTYPE_UINT64: return FieldValue::Unsigned(r.GetUInt64(m, f));
    case FieldDescriptor::CPPTYPE_FLOAT: return FieldValue::Float(r.GetFloat(m, f));
    case FieldDescriptor::CPPTYPE_DOUBLE: return FieldValue::Float(r.GetDouble(m, f));
    case FieldDescriptor::CPPTYPE_ENUM: return FieldValue::Signed(r.GetEnumValue(m, f));
    case FieldDescriptor::CPPTYPE_BOOL:
    case FieldDescriptor::CPPTYPE_MESSAGE: break;
  }
  return FieldValue::Other();
}

// A message field, and a scalar field that tracks whether it is set (in a
// oneof or declared optional), is a reference that is null while unset.
FieldValue ProtoFieldValue(const Message& m, const FieldDescriptor* f) {
  const Reflection& r = *m.GetReflection();
  // Repeated fields are Other, so no condition applies to them.
  if (f->is_repeated()) return FieldValue::Other();
  if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
    // A set message field is a reference to Other, so only the null condition can use it.
    return r.HasField(m, f) ? FieldValue::Reference(FieldValue::Other()) : FieldValue::NullReference();
  }
  if (f->has_presence()) {
    // An optional int32 set to 5 gives Reference(Signed(5)). Number conditions reach the 5 through
    // DereferenceValue, and the null condition sees it as non-null.
    return r.HasField(m, f) ? FieldValue::Reference(ScalarOf(m, r, f)) : FieldValue::NullReference();
  }
  return ScalarOf(m, r, f);
}

FieldValue FieldByProtoPath(const Message& m, const std::string& name) {
  const Descriptor* d = m.GetDescriptor();
  for (int i = 0; i < d->field_count(); ++i) {
    const FieldDescriptor* f = d->field(i);
    // Either the proto name or the JSON name matches, and the first matching field in declaration
    // order is used.
    if (f->name() == name || f->json_name() == name) return ProtoFieldValue(m, f);
  }
  // When no field matches, a default FieldValue is returned.
  return FieldValue();
}

std::string_view GetJSONName(const Record::Member& member) {
  if (member.json.empty()) return member.name;
  std::string_view json = member.json;
  // A tag such as "zone_id,omitempty" gives "zone_id"; a tag without a comma is used whole.
  return json.substr(0, json.find(','));
}

FieldValue FieldByJSONPath(const Record& record, const std::string& name) {
  // The first member whose JSON name matches wins.
  for (Record::Member& member : record.Members()) {
    if (GetJSONName(member) == name) return std::move(member.value);
  }
  return FieldValue();
}

// The value of the field that the path's first element names, references
// not followed.
FieldValue FieldByFieldPath(const Object& object, const ::google::protobuf::RepeatedPtrField<std::string>& path) {
  if (path.empty()) return FieldValue();
  // Only path[0] is looked up, and a message takes precedence over a record.
  if (object.message() != nullptr) return FieldByProtoPath(*object.message(), path[0]);
  if (object.record() != nullptr) return FieldByJSONPath(*object.record(), path[0]);
  return FieldValue();
}

// Follows references until a plain value; a null reference gives no value.
const FieldValue* DereferenceValue(const FieldValue& value) {
  const FieldValue* v = &value;
  while (v != nullptr && v->kind() == FieldValue::Kind::kReference) v = v->target();
  return v;
}

// Signed, unsigned and float values all count as numbers; nullptr does not.
bool IsNumber(const FieldValue* v) {
  if (v == nullptr) return false;
  switch (v->kind()) {
    case FieldValue::Kind::kSigned:
    case FieldValue::Kind::kUnsigned:
    case FieldValue::Kind::kFloat:
      return true;
    default:
      return false;
  }
}

bool IsText(const FieldValue* v) { return v != nullptr && v->kind() == FieldValue::Kind::kText; }

absl::Status Mismatch(const char* req_type, const ::google::protobuf::RepeatedPtrField<std::string>& path) {
  // The whole path goes into the error, e.g. {"spec","name"}.
  return TypeMismatchError{req_type, {path.begin(), path.end()}}.ToStatus();
}

template <typename Enum>
absl::Status Unsupported(const char* type, const ::google::protobuf::EnumDescriptor* descriptor, Enum op) {
  // An operator number with no enum name is reported in decimal.
  const auto* value = descriptor->FindValueByNumber(op);
  return UnsupportedOperatorError{type, value != nullptr ? value->name() : std::to_string(op)}.ToStatus();
}

// ---- Conditions --------------------------------------------------------------

// Lower-cases text the way Unicode maps each code point; bytes that are not
// valid UTF-8 stay as they are.
std::string ToLower(std::string_view text) {
  // The locale is created once. If "C.UTF-8" is unavailable, newlocale returns 0 and every byte
  // takes the ASCII path below, so non-ASCII text stays as it is.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80 || utf8 == static_cast<locale_t>(0)) {
      // ASCII letters are lowered by arithmetic: 'Q' (0x51) becomes 'q' (0x71).
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
      ++i;
      continue;
    }
    // A byte that starts no valid sequence is copied as it is.
    const base::Utf8Char decoded = base::DecodeUtf8(text, i);
    if (!decoded.valid) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // Each valid code point is lowered on its own and re-encoded, so the byte length may change.
    base::AppendUtf8(out, static_cast<char32_t>(towlower_l(static_cast<wint_t>(decoded.code_point), utf8)));
    i += decoded.length;
  }
  return out;
}

absl::StatusOr<bool> EvalString(const StringCondition& c, const Object& object) {
  // The looked-up value is kept in a local because v may point into it.
  const FieldValue found = FieldByFieldPath(object, c.field_path());
  const FieldValue* v = DereferenceValue(found);
  // A missing field, an unset optional string and a non-text field all end here as a "string"
  // mismatch.
  if (!IsText(v)) return Mismatch("string", c.field_path());
  const std::string_view field = v->text();
  const std::string_view value = c.value();
  bool result = false;
  switch (c.type()) {
    // Comparisons are bytewise, so "B" (0x42) sorts before "a" (0x61).
    case StringCondition::EQ: result = field == value; break;
    case StringCondition::MATCH: {
      // RE2 runs in time linear in the text, whatever the pattern.
      RE2::Options options;
      options.set_log_errors(false);
      // The pattern is compiled on every call. With log_errors off, a bad pattern is not logged;
      // its error goes back in the status instead.
      const RE2 re(re2::StringPiece(value.data(), value.size()), options);
      if (!re.ok()) return absl::InvalidArgumentError(re.error());
      // PartialMatch succeeds when the pattern matches anywhere in the field; a whole-field match
      // needs anchors in the pattern.
      result = RE2::PartialMatch(re2::StringPiece(field.data(), field.size()), re);
      break;
    }
    case StringCondition::GT: result = field > value; break;
    case StringCondition::GE: result = field >= value; break;
    case StringCondition::LT: result = field < value; break;
    case StringCondition::LE: result = field <= value; break;
    case StringCondition::IEQ: result = ToLower(field) == ToLower(value); break;
    default: return Unsupported("string", StringCondition::Type_descriptor(), c.type());
  }
  // The inequality flips the result when is_negative is set: a true EQ with is_negative gives
  // false.
  return result != c.is_negative();
}

absl::StatusOr<bool> EvalNumber(const NumberCondition& c, const Object& object) {
  const FieldValue found = FieldByFieldPath(object, c.field_path());
  const FieldValue* v = DereferenceValue(found);
  if (!IsNumber(v)) return Mismatch("number", c.field_path());
  // Every kind is compared as a double, so int64 values above 2^53 may round; 2^53 + 1 converts to
  // 2^53.
  const double field = v->number();
  const double value = c.value();
  bool result = false;
  switch (c.type()) {
    case NumberCondition::EQ: result = field == value; break;
    case NumberCondition::GT: result = field > value; break;
    case NumberCondition::GE: result = field >= value; break;
    case NumberCondition::LT: result = field < value; break;
    case NumberCondition::LE: result = field <= value; break;
    default: return Unsupported("number", NumberCondition::Type_descriptor(), c.type());
  }
  return result != c.is_negative();
}

absl::StatusOr<bool> EvalNull(const NullCondition& c, const Object& object) {
  const FieldValue found = FieldByFieldPath(object, c.field_path());
  // found is not dereferenced, so only a presence-tracking field qualifies; a plain scalar gives a
  // "nullable" mismatch.
  if (found.kind() != FieldValue::Kind::kReference) return Mismatch("nullable", c.field_path());
  // An unset field gives true, and is_negative turns that to false.
  return (found.target() == nullptr) != c.is_negative();
}

absl::StatusOr<bool> EvalStringArray(const StringArrayCondition& c, const Object& object) {
  const FieldValue found = FieldByFieldPath(object, c.field_path());
  const FieldValue* v = DereferenceValue(found);
  // The field type is checked before the operator, so a non-text field with an unsupported
  // operator reports a mismatch.
  if (!IsText(v)) return Mismatch("string", c.field_path());
  if (c.type() != StringArrayCondition::IN) {
    return Unsupported("[]string", StringArrayCondition::Type_descriptor(), c.type());
  }
  bool result = false;
  // An empty value list gives false, which is_negative turns to true.
  for (const std::string& candidate : c.values()) {
    if (candidate == v->text()) {
      result = true;
      break;
    }
  }
  return result != c.is_negative();
}

absl::StatusOr<bool> EvalNumberArray(const NumberArrayCondition& c, const Object& object) {
  const FieldValue found = FieldByFieldPath(object, c.field_path());
  const FieldValue* v = DereferenceValue(found);
  if (!IsNumber(v)) return Mismatch("number", c.field_path());
  if (c.type() != NumberArrayCondition::IN) {
    return Unsupported("number", NumberArrayCondition::Type_descriptor(), c.type());
  }
  const double field = v->number();
  bool result = false;
  // Candidates are compared with exact double equality.
  for (double candidate : c.values()) {
    if (candidate == field) {
      result = true;
      break;
    }
  }
  return result != c.is_negative();
}

// Evaluates a node that is not an operator.
absl::StatusOr<bool> EvalCondition(const Node& node, const Object& object) {
  // Normal conditions, an unset slot and an operator passed here all reach NotAnExpression.
  switch (node.kind) {
    case NodeKind::kString: return EvalString(static_cast<const StringCondition&>(*node.message), object);
    case NodeKind::kNumber: return EvalNumber(static_cast<const NumberCondition&>(*node.message), object);
    case NodeKind::kNull: return EvalNull(static_cast<const NullCondition&>(*node.message), object);
    case NodeKind::kStringArray:
      return EvalStringArray(static_cast<const StringArrayCondition&>(*node.message), object);
    case NodeKind::kNumberArray:
      return EvalNumberArray(static_cast<const NumberArrayCondition&>(*node.message), object);
    default: return NotAnExpression(node);
  }
}

// Evaluates an operator tree with an explicit stack, so that the depth of a
// tree built in code is not bounded by the call stack.
absl::StatusOr<bool> EvalOperator(const LogicalOperator& root, const Object& object) {
  // kLeft evaluates the left side or descends into it. kAfterLeft short-circuits or moves to the
  // right side. kAfterRight applies the negation and pops the frame.
  enum class Stage { kLeft, kAfterLeft, kAfterRight };
  struct Frame {
    const LogicalOperator* op;
    Stage stage;
  };
  std::vector<Frame> stack;
  stack.push_back({&root, Stage::kLeft});
  // When a child frame pops, its verdict is left here for the parent's next stage to read.
  bool result = false;  // the verdict of the node evaluated last
  while (!stack.empty()) {
    const LogicalOperator& op = *stack.back().op;
    switch (stack.back().stage) {
      case Stage::kLeft: {
        const Node left = LeftOf(op);
        // The stage is advanced before the child is pushed, so the parent resumes at kAfterLeft
        // when the child pops.
        stack.back().stage = Stage::kAfterLeft;
        if (left.kind == NodeKind::kOperator) {
          stack.push_back({static_cast<const LogicalOperator*>(left.message), Stage::kLeft});
          continue;
        }
        absl::StatusOr<bool> verdict = EvalCondition(left, object);
        if (!verdict.ok()) return verdict.status();
        result = *verdict;
        continue;
      }
      case Stage::kAfterLeft: {
        // AND with a false left is decided without the right side: the result is true when negated
        // and false otherwise. For a negated AND(false, x), x is never evaluated, so its errors
        // are not seen.
        if (op.type() == LogicalOperator::AND && !result) {
          result = op.is_negative();
          stack.pop_back();
          continue;
        }
        // OR with a true left is decided without the right side: the result is true unless
        // negated.
        if (op.type() == LogicalOperator::OR && result) {
          result = !op.is_negative();
          stack.pop_back();
          continue;
        }
        const Node right = RightOf(op);
        stack.back().stage = Stage::kAfterRight;
        if (right.kind == NodeKind::kOperator) {
          stack.push_back({static_cast<const LogicalOperator*>(right.message), Stage::kLeft});
          continue;
        }
        absl::StatusOr<bool> verdict = EvalCondition(right, object);
        if (!verdict.ok()) return verdict.status();
        result = *verdict;
        continue;
      }
      case Stage::kAfterRight:
        // For AND and OR, the left side did not decide the operator, so the right verdict stands,
        // flipped when negated. AND(true, false) gives false, or true when negated.
        result = result != op.is_negative();
        stack.pop_back();
        continue;
    }
  }
  // The root's frame pops last, so result holds the root's verdict.
  return result;
}

absl::StatusOr<bool> EvalNode(const Node& node, const Object& object) {
  if (node.kind == NodeKind::kOperator) {
    return EvalOperator(static_cast<const LogicalOperator&>(*node.message), object);
  }
  return EvalCondition(node, object);
}

// ---- Setters -----------------------------------------------------------------

bool IsEvaluable(const Descriptor* d) {
  // Normal conditions are not listed, so SetSlot rejects them.
  return d == LogicalOperator::descriptor() || d == StringCondition::descriptor() ||
         d == NumberCondition::descriptor() || d == NullCondition::descriptor() ||
         d == StringArrayCondition::descriptor() || d == NumberArrayCondition::descriptor();
}

// Stores a copy of `node` in the member of the oneof `oneof_name` of
// `holder` that has the node's type, or clears the oneof for a null node.
absl::Status SetSlot(Message& holder, const char* oneof_name, const char* slot_name, const Message* node) {
  // oneof_name is one of the fixed names that SetRoot, SetLeft and SetRight pass.
  const ::google::protobuf::OneofDescriptor* oneof = holder.GetDescriptor()->FindOneofByName(oneof_name);
  const Reflection& r = *holder.GetReflection();
  if (node == nullptr) {
    // A null node clears whatever the slot held.
    r.ClearOneof(&holder, oneof);
    return absl::OkStatus();
  }
  const Descriptor* type = node->GetDescriptor();
  for (int i = 0; IsEvaluable(type) && i < oneof->field_count(); ++i) {
    const FieldDescriptor* field = oneof->field(i);
    // The member is chosen by message type; a type with no member in the oneof ends in the error
    // below.
    if (field->message_type() != type) continue;
    // Copied before the slot changes, so that a node taken from the holder
    // itself stays intact.
    std::unique_ptr<Message> copy(node->New());
    copy->CopyFrom(*node);
    // MutableMessage switches the oneof to this member and clears any other member.
    r.MutableMessage(&holder, field)->CopyFrom(*copy);
    return absl::OkStatus();
  }
  // The error reads, for example, "Filtering.Left cannot be assigned to type " followed by the
  // node's full type name.
  return absl::InvalidArgumentError(std::string(slot_name) + " cannot be assigned to type " + type->full_name());
}

}  // namespace

// ---- Public interface ----------------------------------------------------------

FieldValue FieldValue::Text(std::string text) {
  FieldValue v;
  v.kind_ = Kind::kText;
  v.text_ = std::move(text);
  return v;
}

FieldValue FieldValue::Signed(int64_t value) {
  FieldValue v;
  v.kind_ = Kind::kSigned;
  v.signed_ = value;
  return v;
}

FieldValue FieldValue::Unsigned(uint64_t value) {
  FieldValue v;
  v.kind_ = Kind::kUnsigned;
  v.unsigned_ = value;
  return v;
}

FieldValue FieldValue::Float(double value) {
  FieldValue v;
  v.kind_ = Kind::kFloat;
  v.float_ = value;
  return v;
}

FieldValue FieldValue::Reference(FieldValue target) {
  FieldValue v;
  v.kind_ = Kind::kReference;
  // A shared_ptr to const lets copies of the reference share one target.
  v.target_ = std::make_shared<const FieldValue>(std::move(target));
  return v;
}

FieldValue FieldValue::NullReference() {
  FieldValue v;
  // No target is allocated, which makes this reference null.
  v.kind_ = Kind::kReference;
  return v;
}

FieldValue FieldValue::Other() {
  FieldValue v;
  v.kind_ = Kind::kOther;
  return v;
}

// Non-number kinds give 0, so callers check IsNumber first.
double FieldValue::number() const {
  switch (kind_) {
    case Kind::kSigned: return static_cast<double>(signed_);
    case Kind::kUnsigned: return static_cast<double>(unsigned_);
    case Kind::kFloat: return float_;
    default: return 0;
  }
}

// dynamic_cast yields null for a record that is not a Matcher, and for a null record.
Object::Object(const Record* record) : record_(record), matcher_(dynamic_cast<const Matcher*>(record)) {}

std::string TypeMismatchError::Error() const {
  std::string path;
  // FieldPath {"spec","name"} with ReqType "string" gives "spec.name is not a string type".
  for (size_t i = 0; i < FieldPath.size(); ++i) {
    if (i > 0) path += '.';
    path += FieldPath[i];
  }
  return path + " is not a " + ReqType + " type";
}

absl::Status TypeMismatchError::ToStatus() const {
  // The payload holds ReqType first, then the path elements; FromStatus relies on that order.
  std::vector<std::string> texts{ReqType};
  texts.insert(texts.end(), FieldPath.begin(), FieldPath.end());
  return WithPayload(Error(), kTypeMismatchUrl, texts);
}

std::optional<TypeMismatchError> TypeMismatchError::FromStatus(const absl::Status& status) {
  std::optional<std::vector<std::string>> texts = PayloadTexts(status, kTypeMismatchUrl);
  // A payload with no texts lacks the ReqType, so it is not treated as this error.
  if (!texts.has_value() || texts->empty()) return std::nullopt;
  return TypeMismatchError{(*texts)[0], {texts->begin() + 1, texts->end()}};
}

std::string UnsupportedOperatorError::Error() const { return Op + " is not supported for " + Type + " type"; }

absl::Status UnsupportedOperatorError::ToStatus() const {
  // The payload holds Type first, then Op.
  return WithPayload(Error(), kUnsupportedOperatorUrl, {Type, Op});
}

std::optional<UnsupportedOperatorError> UnsupportedOperatorError::FromStatus(const absl::Status& status) {
  std::optional<std::vector<std::string>> texts = PayloadTexts(status, kUnsupportedOperatorUrl);
  // Exactly two texts are required, Type and then Op.
  if (!texts.has_value() || texts->size() != 2) return std::nullopt;
  return UnsupportedOperatorError{(*texts)[0], (*texts)[1]};
}

absl::StatusOr<bool> Filter(const Filtering* filtering, Object object) {
  // A missing filter accepts every object.
  if (filtering == nullptr) return true;
  // A Matcher record decides the whole tree itself, and the evaluator below is not used.
  if (object.matcher() != nullptr) return object.matcher()->Match(*filtering);
  return EvalNode(RootOf(*filtering), object);
}

// These overloads evaluate one node directly and never consult a Matcher.
absl::StatusOr<bool> Filter(const LogicalOperator& op, Object object) { return EvalOperator(op, object); }
absl::StatusOr<bool> Filter(const StringCondition& c, Object object) { return EvalString(c, object); }
absl::StatusOr<bool> Filter(const NumberCondition& c, Object object) { return EvalNumber(c, object); }
absl::StatusOr<bool> Filter(const NullCondition& c, Object object) { return EvalNull(c, object); }
absl::StatusOr<bool> Filter(const StringArrayCondition& c, Object object) { return EvalStringArray(c, object); }
absl::StatusOr<bool> Filter(const NumberArrayCondition& c, Object object) { return EvalNumberArray(c, object); }

absl::Status SetRoot(Filtering& filtering, const Message* node) {
  // The slot name appears only in the error text.
  return SetSlot(filtering, "root", "Filtering.Root", node);
}

absl::Status SetLeft(LogicalOperator& op, const Message* node) { return SetSlot(op, "left", "Filtering.Left", node); }

absl::Status SetRight(LogicalOperator& op, const Message* node) {
  return SetSlot(op, "right", "Filtering.Right", node);
}

}  // namespace kestrun::query
