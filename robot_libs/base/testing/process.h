// Running a program in tests with its output collected, in the foreground or
// in the background, with an environment of the test's choice.
#ifndef KESTRUN_ROBOT_LIBS_BASE_TESTING_PROCESS_H_
#define KESTRUN_ROBOT_LIBS_BASE_TESTING_PROCESS_H_

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrun::base::testing {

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

// The lines of `text` (what a process wrote), each without its line break;
// a last line without a break counts, an empty text has none.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace kestrun::base::testing

#endif  // KESTRUN_ROBOT_LIBS_BASE_TESTING_PROCESS_H_
