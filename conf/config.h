// The node's configuration: one record, loaded once at start-up.
#ifndef KESTRUN_CONF_CONFIG_H_
#define KESTRUN_CONF_CONFIG_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "absl/status/statusor.h"
#include "robot_libs/configure/grpc_endpoint.h"

namespace kestrun::conf {

struct ServerConfig {
  std::string RunMode;
  std::string CloudInferService;
  int64_t InferTimeoutSeconds = 0;
};

struct RunConfig {
  conf::ServerConfig Server;
};

struct InferGateway {
  configure::GrpcEndpoint Addr;
};

struct EnvsConfig {
  conf::InferGateway InferGateway;
};

struct Config {
  conf::RunConfig RunConfig;
  conf::EnvsConfig EnvsConfig;
};

// A site file of the robot; only its existence is tested.
inline constexpr char kSiteFilePath[] = "/opt/quorin/envs_config/domain-name.yaml";
// The environment configuration file in the node's installed share directory.
inline constexpr char kEnvsConfigPath[] = "/opt/ros/humble/share/kestrun/conf/envs-config.yaml";

// Loads the run configuration file at `path` and the environment
// configuration file at kEnvsConfigPath. Logs, as it goes, "Use config file
// <path>", the error line "envs config not found, use default: ..." when the
// site file does not exist, and the loaded configuration as one info line.
// A read or decode failure stops the loading and is returned; its message is
// the whole line that start-up logs at fatal level ("read config file fail:
// ...", "unmarshal config file fail: ...", "read envs config file fail: ...",
// "unmarshal envs config file fail: ...").
absl::StatusOr<Config> SetConfig(const std::string& path);

// YAML decoding of the two files; never throws.
//
// The top level is a mapping; keys match field names exactly. Unknown keys
// are ignored and missing keys (or null values) leave fields at zero, at every
// level; an empty or comment-only file sets nothing. A value that does not fit
// its field is an error: a scalar or list where a record is expected, a
// mapping or list where a scalar is expected, a non-integer or out-of-range
// InferTimeoutSeconds, a non-boolean IsSecure. Text fields take any scalar's
// text. IsSecure takes y Y yes Yes YES n N no No NO true True TRUE false False
// FALSE on On ON off Off OFF. InferTimeoutSeconds takes an optional sign and
// then a decimal number, 0x hexadecimal, 0o or leading-0 octal, or 0b binary,
// with underscores allowed between the digits; quoted scalars are texts, not
// numbers or booleans.
absl::StatusOr<RunConfig> DecodeRunConfig(std::string_view yaml_text);
absl::StatusOr<EnvsConfig> DecodeEnvsConfig(std::string_view yaml_text);

// The whole configuration as one text: every record "{" + its field values
// separated by blanks + "}", texts unquoted, so it reads {{{R S T}} {{{U B}}}}.
std::string ConfigText(const Config& config);

namespace internal {

// SetConfig with the site and environment file paths given.
absl::StatusOr<Config> SetConfig(const std::string& path, const std::string& site_path,
                                  const std::string& envs_path);

}  // namespace internal
}  // namespace kestrun::conf

#endif  // KESTRUN_CONF_CONFIG_H_
