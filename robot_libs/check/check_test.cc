/*
 * Checks that a passing KESTRUN_CHECK evaluates its condition once, and that a failing one aborts,
 * printing condition, location and explanation.
 */
#include "robot_libs/check/check.h"

#include "gtest/gtest.h"

namespace {

TEST(CheckDeathTest, PassingCheckContinues) {
  int calls = 0;
  KESTRUN_CHECK(++calls == 1);
  KESTRUN_CHECK(calls == 1, "evaluated once");
  EXPECT_EQ(calls, 1);
}

TEST(CheckDeathTest, FailingCheckAbortsWithConditionAndExplanation) {
  // Parentheses and plus are escaped as regex metacharacters.
  EXPECT_DEATH(KESTRUN_CHECK(1 + 1 == 3), "Check failed: 1 \\+ 1 == 3 \\(.*check_test.cc:[0-9]+\\)");
  EXPECT_DEATH(KESTRUN_CHECK(false, "record of another type"),
               "Check failed: false .*: record of another type");
}

}  // namespace
