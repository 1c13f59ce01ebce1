// Table-driven checks of list filters: a List request in text form
// (orm/testing/text_format.h) and the conditions that the filter must append,
// or the error it must return.
#ifndef KESTRUN_ORM_TESTING_FILTER_CASES_H_
#define KESTRUN_ORM_TESTING_FILTER_CASES_H_

#include <ostream>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "gtest/gtest.h"
#include "orm/query.h"
#include "orm/testing/text_format.h"

namespace kestrun::orm {

// Readable failure output: a condition's text and its values, bytes as
// upper-case hexadecimal.
void PrintTo(const Scalar& value, std::ostream* os);
void PrintTo(const Value& value, std::ostream* os);
void PrintTo(const Condition& condition, std::ostream* os);

namespace testing {

struct FilterCase {
  std::string name;
  std::string request;          // the List request in text form
  std::vector<Condition> want;  // the conditions the filter appends, in order
  std::string error{};          // when set, the filter fails with INVALID_ARGUMENT and exactly this text
};

// The condition that every case's handle already holds; it must stay first.
inline const Condition kSeedCondition{"seed = 1", {}};

// Checks that `got` renders as `want` does by the rendering rule, worked out
// here on its own: the conditions AND-combined, each parenthesised when there
// are several; a "?" bound to a list of n items becomes n "?" separated by
// ", ", or "NULL" for none, inside the parentheses written around it or else
// inside a pair of its own.
void ExpectRendersAs(const Query& got, const std::vector<Condition>& want);

// Runs `filter` over every case on a handle that holds kSeedCondition.
template <typename Request, typename Filter>
void ExpectFilterCases(Filter filter, const std::vector<FilterCase>& cases) {
  const Query seeded = Query().Where(kSeedCondition.text);
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    absl::StatusOr<Query> got = filter(ParseText<Request>(c.request), Context(), seeded);
    if (!c.error.empty()) {
      EXPECT_EQ(got.status().code(), absl::StatusCode::kInvalidArgument);
      EXPECT_EQ(got.status().message(), c.error);
      continue;
    }
    ASSERT_TRUE(got.ok()) << got.status();
    std::vector<Condition> want = {kSeedCondition};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(got->conditions(), want);
    ExpectRendersAs(*got, want);
  }
}

}  // namespace testing
}  // namespace kestrun::orm

#endif  // KESTRUN_ORM_TESTING_FILTER_CASES_H_
