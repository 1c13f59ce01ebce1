// Test helpers for code that logs: temporary directories, capture of
// standard error, and running a program with its output collected.
#ifndef KESTRUN_ROBOT_LIBS_LOG_LOG_TESTING_H_
#define KESTRUN_ROBOT_LIBS_LOG_LOG_TESTING_H_

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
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
  int signal = 0;  // the signal that ended it, when not exited
  std::string out;
  std::string err;
};

// Runs argv[0] with `argv`, collecting standard output and standard error.
// `in_child`, when given, runs in the child before exec and may use only
// async-signal-safe calls; a non-zero return makes the child exit with 127.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::function<int()>& in_child = {});

// The environment of this process with `changes` applied (a value sets the
// variable, nullopt removes it), for a child: in `in_child`, `environ =
// env.envp()` is async-signal-safe. envp() stays valid while the object lives.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(const std::map<std::string, std::optional<std::string>>& changes);
  char** envp() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// Runs argv[0] in the background with its standard output and standard error
// going to files that can be read while it runs. `in_child` as for
// RunProcess. Killed (SIGKILL) and reaped on destruction if still running.
class BackgroundProcess {
 public:
  explicit BackgroundProcess(const std::vector<std::string>& argv, const std::function<int()>& in_child = {});
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  pid_t pid() const { return pid_; }
  // What the process has written so far.
  std::string out() const;
  std::string err() const;
  // True until the process has ended.
  bool Running();
  // Sends `signal` unless the process has ended already, waits for its end
  // and returns how it ended with everything it wrote.
  ProcessResult Stop(int signal);

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  std::string out_path_;
  std::string err_path_;
};

// The lines of `text`, each without its line break.
std::vector<std::string> SplitLines(const std::string& text);

// One line of the console log format: "<time> <counter> [<LEVEL>] <message>"
// and, when the entry carried its location, " <file>:<line>".
struct ConsoleLine {
  std::string time;
  long long counter = 0;
  std::string level;
  std::string message;
  std::string file;  // "" without location
  int line = 0;
};

// The lines of `text` that have the console log format, in order; other
// lines (what libraries write to standard error themselves) are left out.
std::vector<ConsoleLine> ParseConsoleLines(const std::string& text);

}  // namespace kestrun::log::testing

#endif  // KESTRUN_ROBOT_LIBS_LOG_LOG_TESTING_H_
