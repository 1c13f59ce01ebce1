// Whole-file reading and the one mapping of a system error number to a status.
#ifndef KESTRUN_ROBOT_LIBS_BASE_FILE_H_
#define KESTRUN_ROBOT_LIBS_BASE_FILE_H_

#include <string>
#include <string_view>

#include "absl/status/status.h"
#include "absl/status/statusor.h"

namespace kestrun::base {

// The failure of the file operation `op` ("open", "read", "stat", ...) on
// `path` with the error number `err`, as "<op> <path>: <description>", the
// system's description starting with a small letter ("open /x: no such file
// or directory"). The code follows the error: NotFound for a missing file,
// PermissionDenied for a refused access, FailedPrecondition for the rest.
absl::Status FileError(std::string_view op, std::string_view path, int err);

// The whole content of the file at `path`. Errors as FileError with the
// operation that failed, "open" or "read" (reading a directory fails at
// "read": "read /x: is a directory").
absl::StatusOr<std::string> ReadWholeFile(const std::string& path);

}  // namespace kestrun::base

#endif  // KESTRUN_ROBOT_LIBS_BASE_FILE_H_
