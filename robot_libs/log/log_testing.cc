/*
 * Test helpers built on POSIX calls: temporary directories and files, redirection of descriptor 2,
 * and child processes. A child can run to completion through pipes (RunProcess) or in the
 * background with output files (BackgroundProcess), and parsers read the console log format.
 * Failing system calls throw std::runtime_error carrying errno. Between fork and exec the child
 * uses only data prepared before fork.
 */
#include "robot_libs/log/log_testing.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

extern char** environ;

namespace kestrun::log::testing {
namespace {

// Rewinds first because descriptor 2 was written through and its offset sits at the end; reads
// until end of file or an error.
std::string ReadAll(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  ::lseek(fd, 0, SEEK_SET);
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::to_string(errno));
}

std::string ReadPath(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// When the child was killed by a signal, exit_code is -1 and signal holds it; after a normal exit
// signal is 0.
void SetEnded(int status, ProcessResult& result) {
  result.exited = WIFEXITED(status);
  result.exit_code = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// A new empty file for a child's output; returns its descriptor.
int NewOutputFile(std::string& path) {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/kestrun-child-XXXXXX";
  // O_CLOEXEC keeps the parent's descriptor out of other children; the dup2 copies made in the
  // child do not carry the flag.
  const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
  Check(fd >= 0, "mkostemp");
  path = templ;
  return fd;
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/kestrun-test-XXXXXX";
  Check(::mkdtemp(templ.data()) != nullptr, "mkdtemp");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::WriteFile(const std::string& name, const std::string& content) const {
  const std::string path = path_ + "/" + name;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << content;
  Check(static_cast<bool>(f), "write file");
  return path;
}

StderrCapture::StderrCapture() {
  char templ[] = "/tmp/kestrun-stderr-XXXXXX";
  const int fd = ::mkstemp(templ);
  Check(fd >= 0, "mkstemp");
  path_ = templ;
  // Keeps the real standard error for Finish; once dup2 has pointed descriptor 2 at the file, the
  // temporary descriptor is no longer needed.
  saved_fd_ = ::dup(STDERR_FILENO);
  ::dup2(fd, STDERR_FILENO);
  ::close(fd);
}

StderrCapture::~StderrCapture() { Finish(); }

std::string StderrCapture::Finish() {
  // A second call, including the one from the destructor, returns an empty string.
  if (saved_fd_ < 0) return {};
  const std::string out = ReadAll(STDERR_FILENO);
  ::dup2(saved_fd_, STDERR_FILENO);
  ::close(saved_fd_);
  saved_fd_ = -1;
  ::unlink(path_.c_str());
  return out;
}

namespace {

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
  Check(::pipe2(out_pipe, O_CLOEXEC) == 0 && ::pipe2(err_pipe, O_CLOEXEC) == 0, "pipe2");
  // Built before fork so the child allocates nothing between fork and execv.
  std::vector<char*> args = ExecArgs(argv);

  const pid_t pid = ::fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    if (in_child && in_child() != 0) ::_exit(127);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  ProcessResult result;
  result.pid = pid;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  // Both pipes are drained together, so a child filling one pipe while the parent waits on the
  // other cannot stall. The parent closed its write ends above, so each read returns 0 once every
  // writer in the child has closed.
  int open_fds = 2;
  while (open_fds > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      // A read of 0, or an error other than EINTR, retires that pipe; EINTR leaves it for the next
      // poll.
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
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  SetEnded(status, result);
  return result;
}

ChildEnvironment::ChildEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (changes.count(name) == 0) entries_.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (value.has_value()) entries_.push_back(name + "=" + *value);
  }
  // Pointers are taken only after entries_ stops growing, since a later push_back could move the
  // strings' buffers.
  for (std::string& e : entries_) pointers_.push_back(e.data());
  pointers_.push_back(nullptr);
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const std::function<int()>& in_child) {
  // Files rather than pipes, so the child never blocks on a full pipe and out() and err() can read
  // them while it runs.
  const int out_fd = NewOutputFile(out_path_);
  const int err_fd = NewOutputFile(err_path_);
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
  Stop(SIGKILL);
  ::unlink(out_path_.c_str());
  ::unlink(err_path_.c_str());
}

std::string BackgroundProcess::out() const { return ReadPath(out_path_); }
std::string BackgroundProcess::err() const { return ReadPath(err_path_); }

bool BackgroundProcess::Running() {
  // Once reaped, the pid may be reused, so it is not waited on again; WNOHANG makes waitpid return
  // 0 while the child still runs.
  if (reaped_) return false;
  pid_t done;
  while ((done = ::waitpid(pid_, &status_, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (done == pid_) reaped_ = true;
  return !reaped_;
}

// If the process already ended, the status saved by Running is reported and no signal is sent.
ProcessResult BackgroundProcess::Stop(int signal) {
  if (Running()) {
    ::kill(pid_, signal);
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }
  ProcessResult result;
  result.pid = pid_;
  SetEnded(status_, result);
  result.out = out();
  result.err = err();
  return result;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A trailing line break adds no empty last line, "a\n\nb" gives "a", "", "b", and empty text
  // gives no lines.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<ConsoleLine> ParseConsoleLines(const std::string& text) {
  // The message group is lazy, so a trailing " file:line" goes to groups 5 and 6 when present; the
  // counter may be negative after wraparound.
  static const std::regex kLine(
      R"(^([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(?:\.[0-9]{1,9})?) (-?[0-9]+) \[([A-Z]+)\] )"
      R"((.*?)(?: (\S+):([0-9]+))?$)");
  std::vector<ConsoleLine> lines;
  for (const std::string& l : SplitLines(text)) {
    std::smatch m;
    if (!std::regex_match(l, m, kLine)) continue;
    ConsoleLine line;
    line.time = m[1];
    line.counter = std::stoll(m[2]);
    line.level = m[3];
    line.message = m[4];
    if (m[5].matched) {
      line.file = m[5];
      line.line = std::stoi(m[6]);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace kestrun::log::testing
