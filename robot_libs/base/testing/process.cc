/*
 * Starts child programs for tests with fork and execv. RunProcess waits in the foreground,
 * draining both output pipes with poll before reaping the child. BackgroundProcess sends the
 * outputs to files readable at any time and reaps the child in Running or Stop, keeping its wait
 * status in status_. ChildEnvironment prepares an environ array beforehand, so a child hook only
 * assigns a pointer. SplitLines cuts collected output into lines.
 */
#include "robot_libs/base/testing/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "robot_libs/base/file.h"
#include "robot_libs/base/testing/temp_files.h"

extern char** environ;

namespace kestrun::base::testing {
namespace {

void Check(bool ok, const char* what) {
  // The exception carries errno from the failed call as its error code.
  if (!ok) throw std::system_error(errno, std::generic_category(), what);
}

void SetEnded(int status, ProcessResult& result) {
  result.exited = WIFEXITED(status);
  // Fields that do not apply keep fixed values. A child killed by SIGTERM gives exited false,
  // exit_code -1 and signal SIGTERM.
  result.exit_code = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// The null-terminated argument array that execv takes; valid while `argv` lives.
std::vector<char*> ExecArgs(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::function<int()>& in_child) {
  int out_pipe[2];
  int err_pipe[2];
  // With close-on-exec, the pipe ends vanish at exec, while the dup2 copies on descriptors 1 and 2
  // lose that flag and survive.
  Check(::pipe2(out_pipe, O_CLOEXEC) == 0 && ::pipe2(err_pipe, O_CLOEXEC) == 0, "pipe2");
  // Built before fork so the child needs no allocation before execv.
  std::vector<char*> args = ExecArgs(argv);

  const pid_t pid = ::fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    // _exit skips the parent's atexit handlers and stdio buffers copied by fork. Status 127 covers
    // both a failing hook and a failed execv.
    if (in_child && in_child() != 0) ::_exit(127);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  ProcessResult result;
  result.pid = pid;
  // Both pipes are read together so a child filling one pipe while the other is unread cannot
  // stall. The parent closed its write ends above, so read returns 0 once every writer is gone.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  while (open_fds > 0) {
    // poll waits with no timeout; any error other than EINTR ends collection.
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      // An interrupted read keeps the descriptor for the next poll. End of file or any other error
      // closes it and sets fd to -1, which poll ignores.
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  int status = 0;
  // The child is reaped only after both pipes are closed; a wait interrupted by a signal is
  // retried.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  SetEnded(status, result);
  return result;
}

ChildEnvironment::ChildEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
  // Copies every current entry whose name is not in changes. The name is the text before the first
  // '=', so "PATH=/bin" gives "PATH".
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (changes.count(name) == 0) entries_.push_back(entry);
  }
  // A nullopt value adds nothing, which removes the variable. Set values follow the kept entries
  // in the map's key order.
  for (const auto& [name, value] : changes) {
    if (value.has_value()) entries_.push_back(name + "=" + *value);
  }
  // Pointers are taken only after entries_ stops growing, since growth may move the strings'
  // buffers.
  for (std::string& e : entries_) pointers_.push_back(e.data());
  pointers_.push_back(nullptr);
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const std::function<int()>& in_child) {
  // The file's path is kept in out_path_ for later reading and unlinking.
  const int out_fd = NewTempFile("kestrun-child-", out_path_);
  const int err_fd = NewTempFile("kestrun-child-", err_path_);
  std::vector<char*> args = ExecArgs(argv);
  const pid_t pid = ::fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    if (in_child && in_child() != 0) ::_exit(127);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out_fd);
  ::close(err_fd);
  pid_ = pid;
}

BackgroundProcess::~BackgroundProcess() {
  // Stop kills and reaps the child only if it is still unreaped, so no zombie is left before the
  // files go.
  Stop(SIGKILL);
  ::unlink(out_path_.c_str());
  ::unlink(err_path_.c_str());
}

// What the process wrote so far; "" when the file cannot be read.
std::string BackgroundProcess::out() const { return ReadWholeFile(out_path_).value_or(""); }
std::string BackgroundProcess::err() const { return ReadWholeFile(err_path_).value_or(""); }

bool BackgroundProcess::Running() {
  // Once the child is reaped its pid may be reused, so the answer comes from reaped_ alone.
  if (reaped_) return false;
  pid_t done;
  // With WNOHANG, waitpid returns 0 while the child runs. It returns the pid when the child has
  // ended, filling status_.
  while ((done = ::waitpid(pid_, &status_, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (done == pid_) reaped_ = true;
  return !reaped_;
}

ProcessResult BackgroundProcess::Stop(int signal) {
  // Running reaps a child that already ended, so the signal goes only to a live one; status_ comes
  // from whichever wait reaped it.
  if (Running()) {
    ::kill(pid_, signal);
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }
  ProcessResult result;
  result.pid = pid_;
  SetEnded(status_, result);
  // The files are read after the end, so they hold everything written.
  result.out = out();
  result.err = err();
  return result;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The loop stops at the text's end, so "a\n" ends with start 2 == size and yields only "a",
  // while "\n" yields one empty line.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace kestrun::base::testing
