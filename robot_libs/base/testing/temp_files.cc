/*
 * Creates scratch files and folders for tests under the temp root, and redirects descriptor 2 into
 * one such file. StderrCapture makes its file with NewTempFile. Finish reads that file back,
 * restores the saved descriptor and unlinks the file, and the destructor calls Finish as well.
 * Each failed creating system call throws std::system_error carrying errno.
 */
#include "robot_libs/base/testing/temp_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "robot_libs/base/file.h"

namespace kestrun::base::testing {
namespace {

void Check(bool ok, const char* what) {
  // Reads errno right away, so it must come straight after the failing call, before anything else
  // can overwrite it.
  if (!ok) throw std::system_error(errno, std::generic_category(), what);
}

std::string TempRoot() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset: "" gives "/tmp".
  return base != nullptr && *base != '\0' ? base : "/tmp";
}

}  // namespace

int NewTempFile(const std::string& prefix, std::string& path) {
  std::string templ = TempRoot() + "/" + prefix + "XXXXXX";
  // mkostemp overwrites the trailing XXXXXX in place, so templ holds the real name afterwards;
  // O_CLOEXEC keeps the descriptor out of child processes.
  const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
  Check(fd >= 0, "mkostemp");
  path = templ;
  return fd;
}

TempDir::TempDir() {
  std::string templ = TempRoot() + "/kestrun-test-XXXXXX";
  Check(::mkdtemp(templ.data()) != nullptr, "mkdtemp");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::WriteFile(const std::string& name, const std::string& content) const {
  const std::string path = path_ + "/" + name;
  // Binary mode writes NUL bytes and newlines unchanged; trunc replaces an existing file.
  // Subfolders in `name` must already exist.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << content;
  Check(static_cast<bool>(f), "write file");
  return path;
}

StderrCapture::StderrCapture() {
  const int fd = NewTempFile("kestrun-stderr-", path_);
  // Keeps a copy of the current descriptor 2 so Finish can put it back.
  saved_fd_ = ::dup(STDERR_FILENO);
  Check(saved_fd_ >= 0, "dup");
  ::dup2(fd, STDERR_FILENO);
  ::close(fd);
}

StderrCapture::~StderrCapture() { Finish(); }

std::string StderrCapture::Finish() {
  // saved_fd_ is -1 once finished, so a second Finish and the destructor return "".
  if (saved_fd_ < 0) return {};
  // The file is read before descriptor 2 is restored; an unreadable file gives "".
  std::string out = ReadWholeFile(path_).value_or("");
  ::dup2(saved_fd_, STDERR_FILENO);
  ::close(saved_fd_);
  saved_fd_ = -1;
  ::unlink(path_.c_str());
  return out;
}

}  // namespace kestrun::base::testing
