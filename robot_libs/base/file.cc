/*
 * Turns a system error number into a status whose message names the operation and path. It also
 * reads a whole file with open and read, reporting a failure at either step through that same
 * function.
 */
#include "robot_libs/base/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace kestrun::base {

absl::Status FileError(std::string_view op, std::string_view path, int err) {
  char buf[256];
  // The GNU strerror_r, which returns the text (not always in buf).
  std::string description = strerror_r(err, buf, sizeof buf);
  // This lowers the first letter of the system text, so "No such file or directory" becomes "no
  // such file or directory".
  if (!description.empty()) {
    description[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(description[0])));
  }
  std::string text = std::string(op) + " " + std::string(path) + ": " + description;
  // Only ENOENT, EACCES and EPERM have their own codes; EISDIR and every other number give
  // FailedPrecondition.
  switch (err) {
    case ENOENT: return absl::NotFoundError(text);
    case EACCES:
    case EPERM: return absl::PermissionDeniedError(text);
    default: return absl::FailedPreconditionError(text);
  }
}

absl::StatusOr<std::string> ReadWholeFile(const std::string& path) {
  int fd;
  // An open interrupted by a signal is retried; errno is read right after the failed call.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return FileError("open", path, errno);
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved before close, which could overwrite it.
      const int err = errno;
      ::close(fd);
      return FileError("read", path, err);
    }
    // A read of 0 means end of file. A directory opens fine read-only and fails here with EISDIR.
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace kestrun::base
