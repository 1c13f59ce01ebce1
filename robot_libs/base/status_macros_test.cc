/*
 * Checks that both macros return the first failing status unchanged and skip the rest of the
 * function. It also checks that on success they carry on, including with a move-only unique_ptr
 * value.
 */
#include "robot_libs/base/status_macros.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kestrun::base {
namespace {

absl::Status Step(bool ok) { return ok ? absl::OkStatus() : absl::NotFoundError("step"); }

absl::StatusOr<std::unique_ptr<int>> Make(bool ok, int value) {
  if (!ok) return absl::InvalidArgumentError("make");
  return std::make_unique<int>(value);
}

absl::StatusOr<int> Sum(bool step_ok, bool make_ok, int* steps_after) {
  KESTRUN_RETURN_IF_ERROR(Step(step_ok));
  // steps_after records how far Sum got: 0 when Step fails, 1 when Make fails, 2 when all succeed.
  ++*steps_after;
  KESTRUN_ASSIGN_OR_RETURN(std::unique_ptr<int> a, Make(make_ok, 2));  // move-only values
  int b = 0;
  // A second ASSIGN_OR_RETURN gets its own temporary through __LINE__ and assigns to the existing
  // b. The sum is then 2 + 3 = 5.
  KESTRUN_ASSIGN_OR_RETURN(b, Make(true, 3).value() ? absl::StatusOr<int>(3) : absl::StatusOr<int>(0));
  ++*steps_after;
  return *a + b;
}

TEST(StatusMacros, ForwardTheFirstErrorAndGoOnOtherwise) {
  int steps = 0;
  EXPECT_EQ(Sum(true, true, &steps).value(), 5);
  EXPECT_EQ(steps, 2);

  steps = 0;
  EXPECT_EQ(Sum(false, true, &steps).status(), absl::NotFoundError("step"));
  EXPECT_EQ(steps, 0);

  steps = 0;
  EXPECT_EQ(Sum(true, false, &steps).status(), absl::InvalidArgumentError("make"));
  EXPECT_EQ(steps, 1);
}

}  // namespace
}  // namespace kestrun::base
