// Evaluates decoded filter trees against a message and a record. Besides
// running clean, flipping the root's is_negative must flip the verdict and
// leave any error as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "query/filtering.h"
#include "query/testdata/filter_subject.pb.h"

namespace {

using kestrun::query::FieldValue;
using kestrun::query::Filter;
using kestrun::query::Object;
using kestrun::query::Record;

// Fills scalar, text and repeated fields, with a NaN score, so comparisons in a tree meet each
// kind of value, NaN included.
query_testdata::FilterSubject MakeSubject() {
  query_testdata::FilterSubject s;
  s.set_name("abc");
  s.set_i32(-5);
  s.set_u64(7);
  s.set_score(std::nan(""));
  s.set_display_name("\xC3\x89t\xC3\xA9");
  s.set_chosen_number(3);
  s.add_tags("t");
  return s;
}

// A Record of five members, each a name, a second string (empty for Level) and a FieldValue: text,
// unsigned, a reference to a float, a null reference and Other.
class Row : public Record {
 public:
  std::vector<Member> Members() const override {
    return {{"Name", "name", FieldValue::Text("abc")},
            {"Level", "", FieldValue::Unsigned(5)},
            {"Ptr", "ptr,omitempty", FieldValue::Reference(FieldValue::Float(1.5))},
            {"Nil", "nil", FieldValue::NullReference()},
            {"Flag", "flag", FieldValue::Other()}};
  }
};

// Aborts unless both trees fail or both succeed; on success the verdicts must differ, and on
// failure the statuses must be equal.
void Check(const toolkit::api::Filtering& tree, const toolkit::api::Filtering& flipped, Object object) {
  const absl::StatusOr<bool> a = Filter(&tree, object);
  const absl::StatusOr<bool> b = Filter(&flipped, object);
  if (a.ok() != b.ok()) std::abort();
  if (a.ok() ? *a == *b : a.status() != b.status()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Rejected inputs (text fields that are not UTF-8) would each log a line.
  google::protobuf::SetLogHandler(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once and reused by every input, since neither changes.
  static const query_testdata::FilterSubject subject = MakeSubject();
  static const Row row;
  toolkit::api::Filtering tree;
  // Bytes that do not parse as a Filtering message are skipped.
  if (!tree.ParseFromArray(data, static_cast<int>(size))) return 0;

  toolkit::api::Filtering flipped = tree;
  const auto* reflection = flipped.GetReflection();
  // The member that is set in the message's first oneof, or null when none is set; a root exists
  // to negate only when one is.
  const auto* root_field = reflection->GetOneofFieldDescriptor(flipped, flipped.GetDescriptor()->oneof_decl(0));
  if (root_field != nullptr) {
    google::protobuf::Message* root = reflection->MutableMessage(&flipped, root_field);
    // A root without an is_negative field is left as it is.
    const auto* negative = root->GetDescriptor()->FindFieldByName("is_negative");
    if (negative != nullptr) {
      root->GetReflection()->SetBool(root, negative, !root->GetReflection()->GetBool(*root, negative));
    }
  }
  // The same pair of trees is checked against a proto message, a Record and a default Object.
  Check(tree, flipped, subject);
  Check(tree, flipped, row);
  Check(tree, flipped, Object());
  return 0;
}
