/*
 * Exercises the filtering evaluator and the tree setters from outside. Small builders turn a
 * dotted path, an operator number and values into condition messages; Root and Op place them into
 * Filtering and LogicalOperator through the setters under test. RunCases then evaluates each tree
 * with Filter against one object and compares either the verdict or the exact error text. Most
 * cases run against the FilterSubject message that Subject builds, while Row and DecidingRow
 * supply Record objects for member lookup and for the Matcher path. The last groups check that
 * errors carry recoverable records, and how the setters store, clear, reject and alias nodes.
 */
#include "query/filtering.h"

#include <pthread.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <google/protobuf/util/message_differencer.h>

#include "query/testdata/filter_subject.pb.h"

namespace kestrun::query {
namespace {

using ::google::protobuf::util::MessageDifferencer;
using query_testdata::FilterSubject;
using toolkit::api::Filtering;
using toolkit::api::LogicalOperator;
using toolkit::api::NormalArrayCondition;
using toolkit::api::NormalCondition;
using toolkit::api::NullCondition;
using toolkit::api::NumberArrayCondition;
using toolkit::api::NumberCondition;
using toolkit::api::StringArrayCondition;
using toolkit::api::StringCondition;

// ---- Building trees ----------------------------------------------------------

std::vector<std::string> Path(const std::string& dotted) {
  // Splits on every dot and keeps empty pieces: "u32.x.y" gives {"u32","x","y"}, "a..b" gives
  // {"a","","b"} and "" gives {""}. The last piece is taken with a count of npos - start, which
  // substr clamps to the rest of the string.
  std::vector<std::string> path;
  size_t start = 0;
  while (true) {
    size_t at = dotted.find('.', start);
    path.push_back(dotted.substr(start, at - start));
    if (at == std::string::npos) return path;
    start = at + 1;
  }
}

template <typename C>
void SetPath(C& c, const std::string& dotted) {
  // An empty dotted path adds nothing, so the condition's field_path is truly empty rather than
  // holding one empty element. The "empty path" cases depend on this and expect the message to
  // begin with a bare space.
  if (dotted.empty()) return;
  for (const std::string& e : Path(dotted)) c.add_field_path(e);
}

StringCondition Str(const std::string& field, int type, const std::string& value, bool negative = false) {
  StringCondition c;
  SetPath(c, field);
  // The operator arrives as a plain int and is cast, so cases can pass numbers that have no enum
  // name, such as 9, to reach the unsupported-operator errors.
  c.set_type(static_cast<StringCondition::Type>(type));
  c.set_value(value);
  c.set_is_negative(negative);
  return c;
}

NumberCondition Num(const std::string& field, int type, double value, bool negative = false) {
  NumberCondition c;
  SetPath(c, field);
  c.set_type(static_cast<NumberCondition::Type>(type));
  c.set_value(value);
  c.set_is_negative(negative);
  return c;
}

NullCondition Null(const std::string& field, bool negative = false) {
  NullCondition c;
  SetPath(c, field);
  c.set_is_negative(negative);
  return c;
}

StringArrayCondition StrIn(const std::string& field, std::vector<std::string> values, bool negative = false,
                           int type = StringArrayCondition::IN) {
  StringArrayCondition c;
  SetPath(c, field);
  for (const std::string& v : values) c.add_values(v);
  c.set_type(static_cast<StringArrayCondition::Type>(type));
  c.set_is_negative(negative);
  return c;
}

NumberArrayCondition NumIn(const std::string& field, std::vector<double> values, bool negative = false,
                           int type = NumberArrayCondition::IN) {
  NumberArrayCondition c;
  SetPath(c, field);
  for (double v : values) c.add_values(v);
  c.set_type(static_cast<NumberArrayCondition::Type>(type));
  c.set_is_negative(negative);
  return c;
}

// Every node handed to Root is an evaluable kind, so SetRoot is expected to succeed. If it fails,
// the failure is reported and the returned Filtering has its root unset.
Filtering Root(const ::google::protobuf::Message& node) {
  Filtering f;
  EXPECT_TRUE(SetRoot(f, &node).ok());
  return f;
}

// An operator over two nodes; a null side stays unset.
LogicalOperator Op(int type, const ::google::protobuf::Message* left, const ::google::protobuf::Message* right,
                   bool negative = false) {
  LogicalOperator op;
  op.set_type(static_cast<LogicalOperator::Type>(type));
  op.set_is_negative(negative);
  // A null side goes through SetLeft or SetRight as a clear, which is how cases get operators with
  // an unset left or right.
  EXPECT_TRUE(SetLeft(op, left).ok());
  EXPECT_TRUE(SetRight(op, right).ok());
  return op;
}

// ---- Subjects ----------------------------------------------------------------

FilterSubject Subject() {
  // Values are picked for the numeric cases. 1 << 40 equals the 1099511627776 compared later. The
  // uint64 maximum is about 1.8447e19 as a double, so it passes GE 1.8e19. The NaN score makes
  // every plain comparison false. The bytes field, the list and the map hold the same "abc" as
  // name, so their rejection comes from their kind, not their content.
  FilterSubject s;
  s.set_name("abc");
  s.set_i32(-5);
  s.set_i64(int64_t{1} << 40);
  s.set_u32(7);
  s.set_u64(std::numeric_limits<uint64_t>::max());
  s.set_s32(-3);
  s.set_f64(9);
  s.set_ratio(0.5f);
  s.set_score(std::nan(""));
  s.set_enabled(true);
  s.set_blob("abc");
  s.set_level(FilterSubject::HIGH);
  s.add_tags("abc");
  // Setting the oneof's number member leaves chosen_text unset, which the unset-oneof cases rely
  // on.
  s.set_chosen_number(4);
  // Its first byte is above 0x7F, so it compares greater than "z" only when bytes are compared as
  // unsigned.
  s.set_display_name("\xC3\x89T\xC3\x89");  // ÉTÉ
  (*s.mutable_labels())["abc"] = "abc";
  return s;
}

// Expected outcome: a verdict, or an error text.
struct Want {
  // When error is null the case expects verdict; Err leaves verdict false, and that value is never
  // compared.
  bool verdict = false;
  const char* error = nullptr;
};
constexpr Want kTrue{true, nullptr};
constexpr Want kFalse{false, nullptr};
Want Err(const char* text) { return Want{false, text}; }

void ExpectOutcome(const absl::StatusOr<bool>& got, const Want& want) {
  if (want.error != nullptr) {
    // The streamed verdict is dereferenced only when this assertion fails, that is, when got does
    // hold a value.
    ASSERT_FALSE(got.ok()) << "verdict " << *got;
    // Error texts are compared whole, so any change in the evaluator's wording has to be mirrored
    // in the cases.
    EXPECT_EQ(got.status().message(), want.error);
  } else {
    ASSERT_TRUE(got.ok()) << got.status();
    EXPECT_EQ(*got, want.verdict);
  }
}

struct Case {
  const char* label;
  Filtering filter;
  Want want;
};

void RunCases(const std::vector<Case>& cases, Object object) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Goes through the Filtering pointer overload, the same entry point that hands whole filters
    // to a Matcher.
    ExpectOutcome(Filter(&c.filter, object), c.want);
  }
}

// ---- Conditions on a protocol-buffer message ---------------------------------

TEST(StringCondition, OperatorsOnAMessageField) {
  const FilterSubject subject = Subject();
  // EQ and the ordering operators compare bytes, and MATCH searches anywhere in the text unless
  // the pattern anchors it. IEQ folds case beyond ASCII, so "ÉTÉ" equals "été", and a field is
  // found by either display_name or displayName. The field's kind is checked before the operator,
  // so i32 with operator 9 reports a type mismatch. Bytes, repeated and map fields, unset optional
  // or oneof members, a missing field and an empty path all count as not a string.
  RunCases(
      {
          {"eq", Root(Str("name", StringCondition::EQ, "abc")), kTrue},
          {"eq other", Root(Str("name", StringCondition::EQ, "abd")), kFalse},
          {"eq negated", Root(Str("name", StringCondition::EQ, "abc", true)), kFalse},
          {"match is not anchored", Root(Str("name", StringCondition::MATCH, "b")), kTrue},
          {"match anchored", Root(Str("name", StringCondition::MATCH, "^b")), kFalse},
          {"match class", Root(Str("name", StringCondition::MATCH, "^[a-c]{3}$")), kTrue},
          {"match negated", Root(Str("name", StringCondition::MATCH, "z", true)), kTrue},
          {"gt", Root(Str("name", StringCondition::GT, "abb")), kTrue},
          {"gt equal", Root(Str("name", StringCondition::GT, "abc")), kFalse},
          {"ge equal", Root(Str("name", StringCondition::GE, "abc")), kTrue},
          {"lt", Root(Str("name", StringCondition::LT, "abd")), kTrue},
          {"lt prefix", Root(Str("name", StringCondition::LT, "ab")), kFalse},
          {"le equal", Root(Str("name", StringCondition::LE, "abc")), kTrue},
          {"le smaller", Root(Str("name", StringCondition::LE, "abb")), kFalse},
          {"bytes compare unsigned", Root(Str("displayName", StringCondition::GT, "z")), kTrue},
          {"ieq ascii", Root(Str("name", StringCondition::IEQ, "ABC")), kTrue},
          {"ieq non-ascii", Root(Str("display_name", StringCondition::IEQ, "\xC3\xA9t\xC3\xA9")), kTrue},
          {"ieq differs", Root(Str("name", StringCondition::IEQ, "ABD")), kFalse},
          {"eq is case-sensitive", Root(Str("name", StringCondition::EQ, "ABC")), kFalse},
          {"json name", Root(Str("displayName", StringCondition::EQ, "\xC3\x89T\xC3\x89")), kTrue},
          {"only the first path element", Root(Str("name.whatever", StringCondition::EQ, "abc")), kTrue},
          {"unsupported operator", Root(Str("name", 9, "abc")), Err("9 is not supported for string type")},
          {"numeric field", Root(Str("i32", StringCondition::EQ, "-5")), Err("i32 is not a string type")},
          {"kind checked before operator", Root(Str("i32", 9, "")), Err("i32 is not a string type")},
          {"path joined with dots", Root(Str("u32.x.y", StringCondition::EQ, "")),
           Err("u32.x.y is not a string type")},
          {"missing field", Root(Str("nope", StringCondition::EQ, "")), Err("nope is not a string type")},
          {"empty path", Root(Str("", StringCondition::EQ, "")), Err(" is not a string type")},
          {"bytes field", Root(Str("blob", StringCondition::EQ, "abc")), Err("blob is not a string type")},
          {"repeated field", Root(Str("tags", StringCondition::EQ, "abc")), Err("tags is not a string type")},
          {"map field", Root(Str("labels", StringCondition::EQ, "abc")), Err("labels is not a string type")},
          {"unset optional", Root(Str("nickname", StringCondition::EQ, "")), Err("nickname is not a string type")},
          {"unset oneof member", Root(Str("chosen_text", StringCondition::EQ, "")),
           Err("chosen_text is not a string type")},
      },
      subject);
}

TEST(StringCondition, SetOptionalAndOneofFieldsAreFollowed) {
  FilterSubject subject = Subject();
  // Once the optional field and the oneof member are set, lookup follows them and they compare
  // like plain strings. chosenText reaches the member through its JSON name.
  subject.set_nickname("nick");
  subject.set_chosen_text("text");
  RunCases(
      {
          {"optional", Root(Str("nickname", StringCondition::EQ, "nick")), kTrue},
          {"oneof", Root(Str("chosenText", StringCondition::EQ, "text")), kTrue},
      },
      subject);
}

TEST(StringCondition, PatternsThatDoNotCompileAreErrors) {
  const FilterSubject subject = Subject();
  // Each pattern is expected to be rejected when it is compiled. The error must have a message but
  // must not be a TypeMismatchError, because the field itself is a string.
  for (const char* pattern : {"(", "a{1001}", "[z-a]", "\xff", "x**", "\\"}) {
    SCOPED_TRACE(pattern);
    const absl::StatusOr<bool> got = Filter(Str("name", StringCondition::MATCH, pattern), subject);
    ASSERT_FALSE(got.ok());
    EXPECT_FALSE(got.status().message().empty());
    EXPECT_FALSE(TypeMismatchError::FromStatus(got.status()).has_value());
  }
}

TEST(StringCondition, BacktrackingTrapsStillDecide) {
  // A backtracking engine takes time exponential in the length of these texts.
  FilterSubject subject;
  // A run of 100000 'a' ending in '!' makes each pattern below fail only after many ways of
  // splitting the run, if the engine backtracks; the case expects a plain false verdict.
  subject.set_name(std::string(100000, 'a') + "!");
  for (const char* pattern : {"^(a+)+$", "(a|aa)+$", "^(a*)*b", "(.*a){40}$"}) {
    SCOPED_TRACE(pattern);
    ExpectOutcome(Filter(Str("name", StringCondition::MATCH, pattern), subject), kFalse);
  }
  // The same kind of nested group still matches once the pattern allows the trailing '!', so the
  // engine is deciding rather than giving up with false.
  ExpectOutcome(Filter(Str("name", StringCondition::MATCH, "^(a+)+!$"), subject), kTrue);
}

TEST(NumberCondition, OperatorsOnEveryNumericKind) {
  const FilterSubject subject = Subject();
  const double nan = std::nan("");
  // Every numeric kind, enums included, is compared as a double. NaN on either side makes EQ, GT,
  // LE and GE false, so only a negated condition yields true there. Operator numbers 7 and 5 are
  // rejected for number and reported by their decimal number.
  RunCases(
      {
          {"int32 eq", Root(Num("i32", NumberCondition::EQ, -5)), kTrue},
          {"int32 gt", Root(Num("i32", NumberCondition::GT, -6)), kTrue},
          {"int32 lt equal", Root(Num("i32", NumberCondition::LT, -5)), kFalse},
          {"int32 le", Root(Num("i32", NumberCondition::LE, -5)), kTrue},
          {"int32 ge", Root(Num("i32", NumberCondition::GE, 0)), kFalse},
          {"int32 ge negated", Root(Num("i32", NumberCondition::GE, 0, true)), kTrue},
          {"int64", Root(Num("i64", NumberCondition::EQ, 1099511627776.0)), kTrue},
          {"uint32", Root(Num("u32", NumberCondition::GE, 7)), kTrue},
          {"uint64 max", Root(Num("u64", NumberCondition::GE, 1.8e19)), kTrue},
          {"sint32", Root(Num("s32", NumberCondition::EQ, -3)), kTrue},
          {"fixed64", Root(Num("f64", NumberCondition::EQ, 9)), kTrue},
          {"float", Root(Num("ratio", NumberCondition::EQ, 0.5)), kTrue},
          {"enum", Root(Num("level", NumberCondition::EQ, 1)), kTrue},
          {"set oneof member", Root(Num("chosenNumber", NumberCondition::EQ, 4)), kTrue},
          {"nan field eq", Root(Num("score", NumberCondition::EQ, nan)), kFalse},
          {"nan field gt", Root(Num("score", NumberCondition::GT, 0)), kFalse},
          {"nan field le", Root(Num("score", NumberCondition::LE, 0)), kFalse},
          {"nan value ge", Root(Num("i32", NumberCondition::GE, nan)), kFalse},
          {"nan negated", Root(Num("score", NumberCondition::EQ, nan, true)), kTrue},
          {"text field", Root(Num("name", NumberCondition::GE, 5)), Err("name is not a number type")},
          {"bool field", Root(Num("enabled", NumberCondition::EQ, 1)), Err("enabled is not a number type")},
          {"message field", Root(Num("child", NumberCondition::EQ, 0)), Err("child is not a number type")},
          {"unset oneof member", Root(Num("chosen_text", NumberCondition::EQ, 0)),
           Err("chosen_text is not a number type")},
          {"unnamed operator", Root(Num("i32", 7, 0)), Err("7 is not supported for number type")},
          {"operator of another condition", Root(Num("i32", 5, 0)), Err("5 is not supported for number type")},
          {"empty path", Root(Num("", NumberCondition::EQ, 0)), Err(" is not a number type")},
      },
      subject);
}

TEST(NullCondition, ChecksReferencesWithoutFollowingThem) {
  FilterSubject subject = Subject();
  // NullCondition is true for an unset message, an unset optional field and an unset oneof member,
  // and false for a set oneof member. Fields that cannot be absent, and missing fields, are type
  // errors naming "nullable".
  RunCases(
      {
          {"unset message", Root(Null("child")), kTrue},
          {"unset message negated", Root(Null("child", true)), kFalse},
          {"unset optional", Root(Null("nickname")), kTrue},
          {"unset oneof member", Root(Null("chosen_text")), kTrue},
          {"set oneof member", Root(Null("chosen_number")), kFalse},
          {"plain number", Root(Null("i32")), Err("i32 is not a nullable type")},
          {"plain text", Root(Null("name")), Err("name is not a nullable type")},
          {"missing field", Root(Null("nope")), Err("nope is not a nullable type")},
      },
      subject);
  // Presence decides, not content: mutable_child marks the field as set even though it holds
  // nothing, so the condition turns false.
  subject.mutable_child();  // present, even though empty
  ExpectOutcome(Filter(Null("child"), subject), kFalse);
}

TEST(ArrayConditions, InOnTextAndNumbers) {
  const FilterSubject subject = Subject();
  // IN is true when any listed value equals the field, so an empty list gives false, and a NaN
  // field never equals the NaN in the list. The unsupported-operator texts differ by condition:
  // the string array reports "[]string" and the number array reports "number". A kind mismatch
  // reports the element type, "string" or "number".
  RunCases(
      {
          {"text in", Root(StrIn("name", {"x", "abc"})), kTrue},
          {"text not in", Root(StrIn("name", {"x", "ABC"})), kFalse},
          {"text empty list", Root(StrIn("name", {})), kFalse},
          {"text in negated", Root(StrIn("name", {"abc"}, true)), kFalse},
          {"text unsupported", Root(StrIn("name", {"abc"}, false, 1)), Err("1 is not supported for []string type")},
          {"text on number", Root(StrIn("i32", {"-5"})), Err("i32 is not a string type")},
          {"number in", Root(NumIn("i32", {1, -5})), kTrue},
          {"number not in", Root(NumIn("u32", {1, -5})), kFalse},
          {"number empty list", Root(NumIn("i32", {})), kFalse},
          {"number in negated", Root(NumIn("level", {1}, true)), kFalse},
          {"number nan", Root(NumIn("score", {std::nan("")})), kFalse},
          {"number unsupported", Root(NumIn("i32", {-5}, false, 2)), Err("2 is not supported for number type")},
          {"number on text", Root(NumIn("name", {1})), Err("name is not a number type")},
      },
      subject);
}

// ---- Operators and roots -------------------------------------------------------

TEST(LogicalOperator, ShortCircuitsAndNegates) {
  const FilterSubject subject = Subject();
  const StringCondition yes = Str("name", StringCondition::EQ, "abc");
  const StringCondition no = Str("name", StringCondition::EQ, "x");
  // bad names a numeric field, so evaluating it is always an error; its presence shows which sides
  // actually get evaluated.
  const StringCondition bad = Str("i32", StringCondition::EQ, "x");
  const int kAnd = LogicalOperator::AND;
  const int kOr = LogicalOperator::OR;
  // The same text comes back for an unset left and for an unset right that is needed.
  const char* kNoRight = "<none> type does not implement FilteringExpression";
  // AND with a false left, and OR with a true left, return without touching the right, so an unset
  // or broken right is harmless there; negation flips that early verdict. Otherwise the right is
  // evaluated, and its verdict, inverted when negated, is the result. Type 5 is neither AND nor
  // OR, so it never stops early and always returns the right's verdict. An error on the left is
  // returned before the right is looked at.
  RunCases(
      {
          {"and false, right unset", Root(Op(kAnd, &no, nullptr)), kFalse},
          {"and false, right unset, negated", Root(Op(kAnd, &no, nullptr, true)), kTrue},
          {"and false, right bad", Root(Op(kAnd, &no, &bad)), kFalse},
          {"or true, right unset", Root(Op(kOr, &yes, nullptr)), kTrue},
          {"or true, right unset, negated", Root(Op(kOr, &yes, nullptr, true)), kFalse},
          {"and true, right unset", Root(Op(kAnd, &yes, nullptr)), Err(kNoRight)},
          {"or false, right unset", Root(Op(kOr, &no, nullptr)), Err(kNoRight)},
          {"and true true", Root(Op(kAnd, &yes, &yes)), kTrue},
          {"and true false", Root(Op(kAnd, &yes, &no)), kFalse},
          {"and true false negated", Root(Op(kAnd, &yes, &no, true)), kTrue},
          {"or false true", Root(Op(kOr, &no, &yes)), kTrue},
          {"or false false", Root(Op(kOr, &no, &no)), kFalse},
          {"or false true negated", Root(Op(kOr, &no, &yes, true)), kFalse},
          {"left unset", Root(Op(kOr, nullptr, &yes)), Err(kNoRight)},
          {"left error stops", Root(Op(kOr, &bad, &yes)), Err("i32 is not a string type")},
          {"right error", Root(Op(kAnd, &yes, &bad)), Err("i32 is not a string type")},
          {"other type takes the right side after false", Root(Op(5, &no, &yes)), kTrue},
          {"other type takes the right side after true", Root(Op(5, &yes, &no)), kFalse},
          {"other type negated", Root(Op(5, &yes, &no, true)), kTrue},
      },
      subject);

  // The left slot holds an empty NormalCondition while the right holds a valid condition. The left
  // is evaluated first, so the error names the left's type.
  LogicalOperator normal_left;
  normal_left.mutable_left_normal_condition();
  normal_left.mutable_right_string_condition()->CopyFrom(yes);
  ExpectOutcome(Filter(normal_left, subject),
                Err("toolkit.api.NormalCondition type does not implement FilteringExpression"));
  // A true left under AND forces the right, and only then does the NormalArrayCondition in the
  // right slot become an error.
  LogicalOperator normal_right = Op(kAnd, &yes, nullptr);
  normal_right.mutable_right_normal_array_condition();
  ExpectOutcome(Filter(normal_right, subject),
                Err("toolkit.api.NormalArrayCondition type does not implement FilteringExpression"));
}

TEST(LogicalOperator, NestedTrees) {
  const FilterSubject subject = Subject();
  const StringCondition yes = Str("name", StringCondition::EQ, "abc");
  const NumberCondition no = Num("i32", NumberCondition::GT, 0);
  const NullCondition null_child = Null("child");
  // (no AND yes) OR (null_child AND NOT no)
  const LogicalOperator left = Op(LogicalOperator::AND, &no, &yes);
  const LogicalOperator right = Op(LogicalOperator::AND, &null_child, &no);
  LogicalOperator right_negated = right;
  right_negated.mutable_right_number_condition()->set_is_negative(true);
  // Trace with yes true, no false (-5 > 0 fails) and null_child true. left is false at once. right
  // is true AND false, so false. right_negated inverts its inner no, so true AND true is true, and
  // OR(left, right_negated) is true. OR(left, right) on the next line is false, and its negated
  // form is true.
  ExpectOutcome(Filter(Op(LogicalOperator::OR, &left, &right_negated), subject), kTrue);
  ExpectOutcome(Filter(Op(LogicalOperator::OR, &left, &right), subject), kFalse);
  ExpectOutcome(Filter(Op(LogicalOperator::OR, &left, &right, true), subject), kTrue);
  // The negation of an inner operator applies to its own verdict only.
  ExpectOutcome(Filter(Op(LogicalOperator::AND, &yes, &right, false), subject), kFalse);
  // right_inverted flips right's own result: right's false becomes true, so AND(yes,
  // right_inverted) is true while AND(yes, right) above is false.
  LogicalOperator right_inverted = right;
  right_inverted.set_is_negative(true);
  ExpectOutcome(Filter(Op(LogicalOperator::AND, &yes, &right_inverted, false), subject), kTrue);
}

TEST(Filtering, RootsThatDoNotEvaluate) {
  const FilterSubject subject = Subject();
  ExpectOutcome(Filter(nullptr, subject), kTrue);
  ExpectOutcome(Filter(nullptr, Object()), kTrue);
  Filtering empty;
  ExpectOutcome(Filter(&empty, subject), Err("<none> type does not implement FilteringExpression"));
  Filtering normal;
  // A NormalCondition with a real path still does not evaluate; the error names the node's full
  // type.
  normal.mutable_normal_condition()->add_field_path("name");
  ExpectOutcome(Filter(&normal, subject),
                Err("toolkit.api.NormalCondition type does not implement FilteringExpression"));
  Filtering normal_array;
  normal_array.mutable_normal_array_condition();
  ExpectOutcome(Filter(&normal_array, subject),
                Err("toolkit.api.NormalArrayCondition type does not implement FilteringExpression"));
}

TEST(Filtering, NoObjectHasNoFields) {
  // Without an object every lookup finds nothing, so the condition reports a type mismatch rather
  // than false.
  const Filtering f = Root(Str("name", StringCondition::EQ, ""));
  ExpectOutcome(Filter(&f, Object()), Err("name is not a string type"));
  // The cast picks the Message pointer constructor, so a null message pointer behaves like an
  // empty Object.
  ExpectOutcome(Filter(&f, static_cast<const FilterSubject*>(nullptr)), Err("name is not a string type"));
}

// Runs `body` on a thread whose stack is far smaller than a recursive walk of
// a deep tree would need.
void OnSmallStack(void (*body)(void*), void* arg) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 256 * 1024 bytes, 256 KiB, are set on the attribute before the thread is created; the
  // attribute is released after the join.
  pthread_attr_setstacksize(&attr, 256 * 1024);
  // Bundles body and arg so one pointer carries both into the thread. call lives on this
  // function's stack, and the join below keeps it alive until the thread is done.
  struct Call {
    void (*body)(void*);
    void* arg;
  } call{body, arg};
  pthread_t thread;
  // ASSERT_EQ returns from this void function on failure, so there is no join for a thread that
  // was never created.
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* p) -> void* {
                  auto* c = static_cast<Call*>(p);
                  c->body(c->arg);
                  return nullptr;
                },
                &call),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(Filtering, DeepTreesNeedNoDeepStack) {
  // Builds 20000 nested OR operators, each with only its left set, above an AND whose two
  // conditions both hold. Every OR sees a true left and stops, so the unset rights are never
  // needed and the verdict is true. The check passes only if Filter finishes within the small
  // thread stack.
  constexpr int kDepth = 20000;
  // OR(OR(...OR(yes, -), -), -): every level passes its left verdict up.
  struct Run {
    Filtering tree;
    // Run keeps tree, subject and result together so one pointer reaches the thread. got starts as
    // a value, so a body that never ran shows up as a false verdict, not an error.
    FilterSubject subject = Subject();
    absl::StatusOr<bool> got = false;
  } run;
  LogicalOperator* op = run.tree.mutable_operator_();
  for (int i = 0; i < kDepth; ++i) {
    op->set_type(LogicalOperator::OR);
    // mutable_left_operator creates the next level in place and returns it, so op moves one level
    // down on each turn.
    op = op->mutable_left_operator();
  }
  op->set_type(LogicalOperator::AND);
  *op->mutable_left_string_condition() = Str("name", StringCondition::EQ, "abc");
  *op->mutable_right_number_condition() = Num("i32", NumberCondition::EQ, -5);
  OnSmallStack([](void* p) {
    auto* r = static_cast<Run*>(p);
    r->got = Filter(&r->tree, r->subject);
  }, &run);
  ExpectOutcome(run.got, kTrue);
}

// ---- Records other than messages -------------------------------------------------

class Row : public Record {
 public:
  std::vector<Member> members;
  // Returns the members vector by value on each call.
  std::vector<Member> Members() const override { return members; }
};

TEST(RecordLookup, JsonNamesReferencesAndNumbers) {
  Row row;
  // Shadow repeats the JSON name "id" after ID, and Name is a reference to a reference. Parent is
  // a null reference and Ptr a reference to a signed number; these shape the cases below.
  row.members = {
      {"ID", "id,omitempty", FieldValue::Text("r1")},
      {"Level", "", FieldValue::Unsigned(5)},  // an 8-bit unsigned member
      {"Name", "", FieldValue::Reference(FieldValue::Reference(FieldValue::Text("deep")))},
      {"Parent", "parent", FieldValue::NullReference()},
      {"Score", "score", FieldValue::Float(2.5)},
      {"Count", "count", FieldValue::Signed(-2)},
      {"Flag", "flag", FieldValue::Other()},
      {"Shadow", "id", FieldValue::Text("second")},
      {"Ptr", "ptr", FieldValue::Reference(FieldValue::Signed(3))},
  };
  // A member is matched by its JSON name up to the comma, and by its own name only when no JSON
  // name is declared, so "ID" is not found while "Level" is; the first match wins over Shadow.
  // References are followed to their final target. A null reference has no value for string lookup
  // but counts as null for NullCondition. Numbers of any kind compare as doubles. Other is never a
  // number, and plain values are not nullable.
  RunCases(
      {
          {"json name before comma", Root(Str("id", StringCondition::EQ, "r1")), kTrue},
          {"first member wins", Root(Str("id", StringCondition::EQ, "second")), kFalse},
          {"own name hidden by json name", Root(Str("ID", StringCondition::EQ, "r1")), Err("ID is not a string type")},
          {"own name without json name", Root(Num("Level", NumberCondition::GE, 5)), kTrue},
          {"references followed", Root(Str("Name", StringCondition::EQ, "deep")), kTrue},
          {"null reference has no value", Root(Str("parent", StringCondition::EQ, "")),
           Err("parent is not a string type")},
          {"float", Root(Num("score", NumberCondition::LT, 3)), kTrue},
          {"signed", Root(NumIn("count", {-2})), kTrue},
          {"other kinds", Root(Num("flag", NumberCondition::EQ, 0)), Err("flag is not a number type")},
          {"text is not a number", Root(Num("id", NumberCondition::GE, 5)), Err("id is not a number type")},
          {"null reference", Root(Null("parent")), kTrue},
          {"non-null reference", Root(Null("ptr")), kFalse},
          {"reference to a number", Root(Num("ptr", NumberCondition::EQ, 3)), kTrue},
          {"plain value is not nullable", Root(Null("count")), Err("count is not a nullable type")},
      },
      row);
}

class DecidingRow : public Row, public Matcher {
 public:
  // Mutable so the const Match can record which Filtering it was handed.
  mutable const Filtering* seen = nullptr;
  // Returned as it is from Match, either a verdict or an error.
  absl::StatusOr<bool> verdict = true;
  absl::StatusOr<bool> Match(const Filtering& filtering) const override {
    seen = &filtering;
    return verdict;
  }
};

TEST(RecordLookup, MatcherDecidesWholeFilters) {
  DecidingRow row;
  // Evaluating this empty Filtering would be an error, yet the Matcher is handed it instead. The
  // pointer check shows it gets the very same object, not a copy.
  Filtering empty;  // would be an error if evaluated
  ExpectOutcome(Filter(&empty, row), kTrue);
  EXPECT_EQ(row.seen, &empty);
  // An error from Match comes back unchanged as the result of Filter.
  row.verdict = absl::InvalidArgumentError("no");
  ExpectOutcome(Filter(&empty, row), Err("no"));
  // Conditions evaluated on their own look at the fields.
  row.members = {{"a", "", FieldValue::Text("x")}};
  // The per-condition overloads do not consult the Matcher; the condition is looked up among the
  // row's members.
  ExpectOutcome(Filter(Str("a", StringCondition::EQ, "x"), row), kTrue);
}

// ---- Error records -----------------------------------------------------------------

TEST(FilterErrors, CarryTheirRecords) {
  // The path "i32.b" is kept whole in the record even though only i32 is looked up. Each
  // FromStatus recognises only its own kind of record.
  const absl::StatusOr<bool> mismatch = Filter(Str("i32.b", StringCondition::EQ, ""), Subject());
  const std::optional<TypeMismatchError> m = TypeMismatchError::FromStatus(mismatch.status());
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->ReqType, "string");
  EXPECT_EQ(m->FieldPath, (std::vector<std::string>{"i32", "b"}));
  EXPECT_FALSE(UnsupportedOperatorError::FromStatus(mismatch.status()).has_value());

  // Operator 3 on a StringArrayCondition is unsupported. Type comes back as "[]string" and Op as
  // the text "3".
  const absl::StatusOr<bool> unsupported = Filter(StrIn("name", {}, false, 3), Subject());
  const std::optional<UnsupportedOperatorError> u = UnsupportedOperatorError::FromStatus(unsupported.status());
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ(u->Type, "[]string");
  EXPECT_EQ(u->Op, "3");
  EXPECT_FALSE(TypeMismatchError::FromStatus(unsupported.status()).has_value());

  // Error joins the path with dots, so an empty first element gives a leading dot: "", "1:" and
  // "x" become ".1:.x". The round trip still restores ReqType and FieldPath exactly, colons and
  // empty elements included, and an OK status yields no record.
  const TypeMismatchError odd{"a:b", {"", "1:", "x"}};
  EXPECT_EQ(odd.Error(), ".1:.x is not a a:b type");
  const std::optional<TypeMismatchError> back = TypeMismatchError::FromStatus(odd.ToStatus());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->ReqType, odd.ReqType);
  EXPECT_EQ(back->FieldPath, odd.FieldPath);
  EXPECT_FALSE(TypeMismatchError::FromStatus(absl::OkStatus()).has_value());
  EXPECT_EQ((UnsupportedOperatorError{"number", "EQ"}.Error()), "EQ is not supported for number type");
}

// ---- Setters -----------------------------------------------------------------------

TEST(Setters, StoreEachEvaluableKindInItsSlot) {
  // Both sides are unset here, yet the operator is still a valid node to store.
  const LogicalOperator op = Op(LogicalOperator::OR, nullptr, nullptr);
  const StringCondition s = Str("a", StringCondition::IEQ, "v");
  const NumberCondition n = Num("a", NumberCondition::LE, 2);
  const NullCondition z = Null("a", true);
  const StringArrayCondition sa = StrIn("a", {"x"});
  const NumberArrayCondition na = NumIn("a", {1});
  struct SlotCase {
    const ::google::protobuf::Message* node;
    Filtering::RootCase root;
    LogicalOperator::LeftCase left;
    LogicalOperator::RightCase right;
  };
  // Each evaluable node kind, paired with the root case and the left and right cases it should
  // land in.
  const SlotCase cases[] = {
      {&op, Filtering::kOperator, LogicalOperator::kLeftOperator, LogicalOperator::kRightOperator},
      {&s, Filtering::kStringCondition, LogicalOperator::kLeftStringCondition, LogicalOperator::kRightStringCondition},
      {&n, Filtering::kNumberCondition, LogicalOperator::kLeftNumberCondition, LogicalOperator::kRightNumberCondition},
      {&z, Filtering::kNullCondition, LogicalOperator::kLeftNullCondition, LogicalOperator::kRightNullCondition},
      {&sa, Filtering::kStringArrayCondition, LogicalOperator::kLeftStringArrayCondition,
       LogicalOperator::kRightStringArrayCondition},
      {&na, Filtering::kNumberArrayCondition, LogicalOperator::kLeftNumberArrayCondition,
       LogicalOperator::kRightNumberArrayCondition},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.node->GetDescriptor()->full_name());
    Filtering f;
    // The root starts as a NormalCondition, so the check also shows the setter replacing another
    // kind in the oneof.
    f.mutable_normal_condition();
    ASSERT_TRUE(SetRoot(f, c.node).ok());
    EXPECT_EQ(f.root_case(), c.root);
    // A oneof case value in generated code equals its member's field number, so FindFieldByNumber
    // finds the slot's field and reflection reads the stored copy for comparison.
    const auto* root_field = Filtering::descriptor()->FindFieldByNumber(c.root);
    EXPECT_TRUE(MessageDifferencer::Equals(f.GetReflection()->GetMessage(f, root_field), *c.node));

    LogicalOperator holder;
    // Both sides start as NormalCondition. After SetLeft the right must still hold it, and after
    // SetRight the left must keep the node, so each setter touches only its own side.
    holder.mutable_left_normal_condition();
    holder.mutable_right_normal_condition();
    ASSERT_TRUE(SetLeft(holder, c.node).ok());
    EXPECT_EQ(holder.left_case(), c.left);
    EXPECT_EQ(holder.right_case(), LogicalOperator::kRightNormalCondition);
    ASSERT_TRUE(SetRight(holder, c.node).ok());
    EXPECT_EQ(holder.right_case(), c.right);
    EXPECT_EQ(holder.left_case(), c.left);
    const auto* left_field = LogicalOperator::descriptor()->FindFieldByNumber(c.left);
    const auto* right_field = LogicalOperator::descriptor()->FindFieldByNumber(c.right);
    EXPECT_TRUE(MessageDifferencer::Equals(holder.GetReflection()->GetMessage(holder, left_field), *c.node));
    EXPECT_TRUE(MessageDifferencer::Equals(holder.GetReflection()->GetMessage(holder, right_field), *c.node));
  }
}

TEST(Setters, NullClearsTheSlot) {
  Filtering f = Root(Null("a"));
  // Clearing with null returns OK and leaves ROOT_NOT_SET.
  ASSERT_TRUE(SetRoot(f, nullptr).ok());
  EXPECT_EQ(f.root_case(), Filtering::ROOT_NOT_SET);
  LogicalOperator full;
  const NullCondition z = Null("a");
  ASSERT_TRUE(SetLeft(full, &z).ok());
  ASSERT_TRUE(SetRight(full, &z).ok());
  // Clearing the left leaves the right, set just before, untouched.
  ASSERT_TRUE(SetLeft(full, nullptr).ok());
  EXPECT_EQ(full.left_case(), LogicalOperator::LEFT_NOT_SET);
  EXPECT_EQ(full.right_case(), LogicalOperator::kRightNullCondition);
  ASSERT_TRUE(SetRight(full, nullptr).ok());
  EXPECT_EQ(full.right_case(), LogicalOperator::RIGHT_NOT_SET);
}

TEST(Setters, RejectOtherKindsAndKeepTheSlot) {
  // NormalCondition and NormalArrayCondition are rejected just like an unrelated Pagination, and
  // so is a Filtering itself.
  const NormalCondition normal;
  const NormalArrayCondition normal_array;
  const toolkit::api::Pagination other;
  const Filtering filtering;
  const StringCondition kept = Str("keep", StringCondition::EQ, "me");
  struct RejectCase {
    const ::google::protobuf::Message* node;
    const char* type;
  };
  const RejectCase cases[] = {{&normal, "toolkit.api.NormalCondition"},
                              {&normal_array, "toolkit.api.NormalArrayCondition"},
                              {&other, "toolkit.api.Pagination"},
                              {&filtering, "toolkit.api.Filtering"}};
  for (const RejectCase& c : cases) {
    SCOPED_TRACE(c.type);
    Filtering f = Root(kept);
    // The message names the slot as Filtering.Root, Left or Right, followed by the node's full
    // type name, and the slot keeps its earlier string condition.
    EXPECT_EQ(SetRoot(f, c.node).message(), std::string("Filtering.Root cannot be assigned to type ") + c.type);
    EXPECT_TRUE(MessageDifferencer::Equals(f.string_condition(), kept));

    LogicalOperator op = Op(LogicalOperator::AND, &kept, &kept);
    EXPECT_EQ(SetLeft(op, c.node).message(), std::string("Filtering.Left cannot be assigned to type ") + c.type);
    EXPECT_EQ(SetRight(op, c.node).message(), std::string("Filtering.Right cannot be assigned to type ") + c.type);
    EXPECT_TRUE(MessageDifferencer::Equals(op.left_string_condition(), kept));
    EXPECT_TRUE(MessageDifferencer::Equals(op.right_string_condition(), kept));
  }
}

TEST(Setters, NodeTakenFromTheSameTree) {
  const StringCondition yes = Str("name", StringCondition::EQ, "abc");
  LogicalOperator op = Op(LogicalOperator::AND, &yes, &yes, true);
  const LogicalOperator before = op;
  // The node is the operator itself, so SetLeft must copy it before overwriting the left slot: the
  // stored left equals op as it was, both sides and the negation included.
  ASSERT_TRUE(SetLeft(op, &op).ok());
  EXPECT_TRUE(MessageDifferencer::Equals(op.left_operator(), before));

  Filtering f;
  ASSERT_TRUE(SetRoot(f, &before).ok());
  // The node lives inside f's current root. Replacing the root must still yield that string
  // condition, so the node is read before the old root goes away.
  ASSERT_TRUE(SetRoot(f, &f.operator_().left_string_condition()).ok());
  EXPECT_TRUE(MessageDifferencer::Equals(f.string_condition(), yes));
}

}  // namespace
}  // namespace kestrun::query
