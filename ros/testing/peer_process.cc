/*
 * Runs a helper program through posix_spawn with its standard input and output on two pipes: the
 * parent writes through to_peer_ and reads through the from_peer_ stream. When any step of the
 * constructor fails, pid_ stays -1, so started() is false, ReadLine returns "" and Stop returns
 * -1.
 */
#include "ros/testing/peer_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace kestrun::ros::testing {

PeerProcess::PeerProcess(const std::string& program, const std::vector<std::string>& args) {
  int in[2];
  int out[2];
  if (pipe(in) != 0) return;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // The child closes the parent's ends, so that closing to_peer_ later gives it end of file on its
  // input.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends; otherwise from_peer_ would not reach end of file after the
  // child exits.
  close(in[0]);
  close(out[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    return;
  }
  pid_ = pid;
  to_peer_ = in[1];
  from_peer_ = fdopen(out[0], "r");
}

PeerProcess::~PeerProcess() { Stop(); }

std::string PeerProcess::ReadLine() {
  if (from_peer_ == nullptr) return "";
  std::string line;
  int c;
  while ((c = fgetc(from_peer_)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  return line;
}

int PeerProcess::Stop() {
  if (pid_ <= 0) return -1;
  if (to_peer_ >= 0) close(to_peer_);
  to_peer_ = -1;
  int status = 0;
  pid_t done = 0;
  // 500 polls of 20 ms give the peer about ten seconds to exit before SIGKILL.
  for (int i = 0; i < 500 && done == 0; ++i) {
    done = waitpid(pid_, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (done == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  if (from_peer_ != nullptr) fclose(from_peer_);
  from_peer_ = nullptr;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kestrun::ros::testing
