// The node's environment configuration file for tests, without touching the
// machine's: the file lies at a fixed path, so tests put the calling thread
// (and every process it starts from then on) in a mount namespace of its own,
// in which the file's folder is an empty temporary folder.
#ifndef KESTRUN_CONF_TESTING_PRIVATE_ENVS_CONFIG_H_
#define KESTRUN_CONF_TESTING_PRIVATE_ENVS_CONFIG_H_

#include <optional>
#include <string>

#include "absl/status/status.h"

namespace kestrun::conf::testing {

// True when this process may make a private mount namespace (it runs as root).
bool CanUsePrivateEnvsConfig();

// Enters the private mount namespace on the first call (later calls return
// the first call's result): unshares the mount namespace of the calling
// thread, makes every mount private so that nothing done here reaches the
// machine, creates the folder of the environment configuration file if it
// is missing, and mounts a new empty temporary folder (a memory file system)
// over it. Call it from
// the thread that writes the file and starts the node (a test's main thread).
absl::Status UsePrivateEnvsConfig();

// Writes `content` as the environment configuration file at its fixed path
// in the private folder, or removes the file for nullopt. Enters the private
// namespace first if needed.
absl::Status WriteEnvsConfig(const std::optional<std::string>& content);

}  // namespace kestrun::conf::testing

#endif  // KESTRUN_CONF_TESTING_PRIVATE_ENVS_CONFIG_H_
