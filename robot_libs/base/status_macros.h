// Forwarding a failed status in one line.
//
//   KESTRUN_RETURN_IF_ERROR(Step());               // returns Step()'s error
//   KESTRUN_ASSIGN_OR_RETURN(auto value, Make());  // returns Make()'s error,
//                                                  // or declares value
#ifndef KESTRUN_ROBOT_LIBS_BASE_STATUS_MACROS_H_
#define KESTRUN_ROBOT_LIBS_BASE_STATUS_MACROS_H_

#include <utility>

#include "absl/status/status.h"
#include "absl/status/statusor.h"

#define KESTRUN_RETURN_IF_ERROR(expr)                                     \
  do {                                                                    \
    if (::absl::Status kestrun_status_ = (expr); !kestrun_status_.ok()) { \
      return kestrun_status_;                                             \
    }                                                                     \
  } while (0)

#define KESTRUN_STATUS_CONCAT_INNER_(a, b) a##b
#define KESTRUN_STATUS_CONCAT_(a, b) KESTRUN_STATUS_CONCAT_INNER_(a, b)

// `lhs` may declare a variable (`auto x`) or name one; `rexpr` yields an
// absl::StatusOr. Usable once per line.
#define KESTRUN_ASSIGN_OR_RETURN(lhs, rexpr) \
  KESTRUN_ASSIGN_OR_RETURN_IMPL_(KESTRUN_STATUS_CONCAT_(kestrun_statusor_, __LINE__), lhs, rexpr)

#define KESTRUN_ASSIGN_OR_RETURN_IMPL_(statusor, lhs, rexpr) \
  auto statusor = (rexpr);                                   \
  if (!statusor.ok()) return std::move(statusor).status();   \
  lhs = *std::move(statusor)

#endif  // KESTRUN_ROBOT_LIBS_BASE_STATUS_MACROS_H_
