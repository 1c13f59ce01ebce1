// Waiting in tests for something that another thread or process brings about.
#ifndef KESTRUN_ROBOT_LIBS_BASE_TESTING_WAIT_UNTIL_H_
#define KESTRUN_ROBOT_LIBS_BASE_TESTING_WAIT_UNTIL_H_

#include "absl/time/clock.h"
#include "absl/time/time.h"

namespace kestrun::base::testing {

// Asks `done` every `poll` until it answers true or `timeout` has passed;
// true when it did (it is asked once more at the end).
template <typename Pred>
bool WaitUntil(Pred&& done, absl::Duration timeout, absl::Duration poll = absl::Milliseconds(10)) {
  const absl::Time deadline = absl::Now() + timeout;
  while (!done()) {
    if (absl::Now() >= deadline) return done();
    absl::SleepFor(poll);
  }
  return true;
}

}  // namespace kestrun::base::testing

#endif  // KESTRUN_ROBOT_LIBS_BASE_TESTING_WAIT_UNTIL_H_
