/*
 * Gives tests their own copy of the environment configuration folder at its fixed path. Enter
 * needs root: it unshares the mount namespace, makes every mount recursively private so the later
 * mount cannot reach other namespaces, creates the folder and mounts a memory file system over it.
 * UsePrivateEnvsConfig runs Enter once and returns that first status, failures included, on every
 * call. WriteEnvsConfig enters first and then writes or removes the file.
 */
#include "conf/testing/private_envs_config.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "conf/config.h"
#include "robot_libs/base/file.h"
#include "robot_libs/base/status_macros.h"

namespace kestrun::conf::testing {
namespace {

namespace fs = std::filesystem;

absl::Status Enter() {
  if (!CanUsePrivateEnvsConfig()) {
    return absl::FailedPreconditionError("a private mount namespace needs root");
  }
  if (::unshare(CLONE_NEWNS) != 0) return base::FileError("unshare", "mount namespace", errno);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return base::FileError("make private", "/", errno);
  }
  const fs::path folder = fs::path(kEnvsConfigPath).parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return absl::InternalError("cannot create " + folder.string() + ": " + ec.message());
  // A memory file system: it is gone with the namespace, nothing is left
  // behind on the machine.
  if (::mount("kestrun-envs-config", folder.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0) {
    return base::FileError("mount a temporary folder over", folder.string(), errno);
  }
  return absl::OkStatus();
}

}  // namespace

bool CanUsePrivateEnvsConfig() { return ::geteuid() == 0; }

absl::Status UsePrivateEnvsConfig() {
  // The status is allocated once and never freed, so it stays valid during static destruction.
  static const absl::Status* const entered = new absl::Status(Enter());
  return *entered;
}

absl::Status WriteEnvsConfig(const std::optional<std::string>& content) {
  KESTRUN_RETURN_IF_ERROR(UsePrivateEnvsConfig());
  const std::string path = kEnvsConfigPath;
  std::error_code ec;
  if (!content.has_value()) {
    // std::filesystem::remove reports no error when the file is already absent, so removing twice
    // succeeds.
    fs::remove(path, ec);
    if (ec) return absl::InternalError("cannot remove " + path + ": " + ec.message());
    return absl::OkStatus();
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << *content;
  f.close();
  // The stream's state after close covers both a failed open and a failed write.
  if (!f) return absl::InternalError("cannot write " + path);
  return absl::OkStatus();
}

}  // namespace kestrun::conf::testing
