// KESTRUN_CHECK: the one way a programming error stops the process.
//
// A failed check writes "Check failed: <condition> (<file>:<line>)" and an
// optional explanation to standard error, then aborts. It is for broken
// invariants only (a caller handing the wrong record type, for example);
// anything that input or the environment can cause is an error value instead.
#ifndef KESTRUN_ROBOT_LIBS_CHECK_CHECK_H_
#define KESTRUN_ROBOT_LIBS_CHECK_CHECK_H_

#include <cstdio>
#include <cstdlib>

namespace kestrun::check_internal {

[[noreturn]] inline void Fail(const char* condition, const char* what, const char* file, int line) {
  std::fprintf(stderr, "Check failed: %s (%s:%d)%s%s\n", condition, file, line, what[0] ? ": " : "", what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace kestrun::check_internal

// KESTRUN_CHECK(cond) or KESTRUN_CHECK(cond, "explanation").
#define KESTRUN_CHECK(cond, ...)                                                                  \
  ((cond) ? static_cast<void>(0)                                                                  \
          : ::kestrun::check_internal::Fail(#cond, "" __VA_ARGS__, __FILE__, __LINE__))

#endif  // KESTRUN_ROBOT_LIBS_CHECK_CHECK_H_
