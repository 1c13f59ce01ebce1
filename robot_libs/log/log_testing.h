// Test helpers for code that logs: temporary directories, capture of
// standard error, and running a program with its output collected.
#ifndef KESTRUN_ROBOT_LIBS_LOG_LOG_TESTING_H_
#define KESTRUN_ROBOT_LIBS_LOG_LOG_TESTING_H_

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace kestrun::log::testing {

// A fresh directory under $TMPDIR (or /tmp), removed with its content.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `content` to path()/name and returns the file's path.
  std::string WriteFile(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

// Redirects file descriptor 2 into a temporary file until Finish().
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Restores standard error and returns what was written meanwhile.
  std::string Finish();

 private:
  int saved_fd_ = -1;
  std::string path_;
};

struct ProcessResult {
  pid_t pid = -1;
  bool exited = false;  // false: ended by a signal
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs argv[0] with `argv`, collecting standard output and standard error.
// `in_child`, when given, runs in the child before exec and may use only
// async-signal-safe calls; a non-zero return makes the child exit with 127.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::function<int()>& in_child = {});

// The lines of `text`, each without its line break.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace kestrun::log::testing

#endif  // KESTRUN_ROBOT_LIBS_LOG_LOG_TESTING_H_
