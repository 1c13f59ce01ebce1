/*
 * Loads the service configuration from two YAML files into a Config. SetConfig reads and decodes
 * the run config, logs an error but carries on when the site file does not exist, then reads and
 * decodes the envs config and logs a one-line summary. Each failure comes back prefixed with the
 * name of its step. DecodeRecord matches mapping keys against Field entries whose decoders write
 * straight into the destination. Absent or null keys keep the record's defaults, and unknown keys
 * are ignored.
 */
#include "conf/config.h"

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <initializer_list>
#include <limits>

#include "robot_libs/base/file.h"
#include "robot_libs/base/status_macros.h"
#include "robot_libs/log/log.h"
#include "yaml-cpp/yaml.h"

namespace kestrun::conf {
namespace {

// ---- YAML decoding ----

constexpr char kIntTag[] = "tag:yaml.org,2002:int";
constexpr char kBoolTag[] = "tag:yaml.org,2002:bool";

absl::Status DecodeError(const YAML::Node& node, const std::string& text) {
  const YAML::Mark mark = node.Mark();
  // Marks count from zero, so one is added to both line and column. A node without a mark gets the
  // bare text.
  if (mark.is_null()) return absl::InvalidArgumentError(text);
  return absl::InvalidArgumentError("line " + std::to_string(mark.line + 1) + ", column " +
                                    std::to_string(mark.column + 1) + ": " + text);
}

// Names a node's kind for error text. A scalar shows its quoted text, and a null or undefined node
// reads as nothing.
std::string Describe(const YAML::Node& node) {
  switch (node.Type()) {
    case YAML::NodeType::Scalar: {
      std::string out = "text ";
      log::AppendQuotedText(out, node.Scalar());
      return out;
    }
    case YAML::NodeType::Sequence: return "a list";
    case YAML::NodeType::Map: return "a mapping";
    default: return "nothing";
  }
}

absl::Status WrongKind(const YAML::Node& node, const std::string& path, const char* expected) {
  return DecodeError(node, path + ": expected " + expected + ", found " + Describe(node));
}

// A plain scalar, or one explicitly tagged `tag`, can be read as a value of
// that tag's type; quoted scalars and other tags are texts.
bool UntaggedOr(const YAML::Node& node, const char* tag) { return node.Tag() == "?" || node.Tag() == tag; }

// Matches only the exact spellings listed; e.g. "True" and "ON" are true, but "tRUE" or "1" fail
// and leave out unchanged.
bool ParseBool(std::string_view s, bool& out) {
  static constexpr std::string_view kTrue[] = {"y", "Y", "yes", "Yes", "YES", "true", "True", "TRUE", "on", "On", "ON"};
  static constexpr std::string_view kFalse[] = {"n",     "N",     "no",    "No",  "NO", "false",
                                                "False", "FALSE", "off", "Off", "OFF"};
  for (std::string_view t : kTrue) {
    if (s == t) return out = true, true;
  }
  for (std::string_view f : kFalse) {
    if (s == f) return out = false, true;
  }
  return false;
}

enum class IntParse { kOk, kNotInteger, kOutOfRange };

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // 99 is above every base used, so any byte that is not a digit of the base makes ParseInt64
  // report not an integer.
  return 99;
}

// YAML integers: [-+]? then 0b binary, 0x hexadecimal, 0o octal, 0 followed
// by octal digits, or decimal; underscores may stand between digits.
IntParse ParseInt64(std::string_view s, int64_t& out) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // A sign is taken once. An empty rest or a leading underscore is not an integer, e.g. "-" or
  // "_1".
  if (s.empty() || s[0] == '_') return IntParse::kNotInteger;
  int base = 10;
  // A prefix needs at least one more byte: "0x" alone falls to the octal branch and fails on 'x',
  // while "0" alone stays decimal zero. A leading 0 before more digits means octal, e.g. "017" is
  // 15 and "09" is refused.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'b' || s[1] == 'x' || s[1] == 'o')) {
    base = s[1] == 'b' ? 2 : s[1] == 'x' ? 16 : 8;
    s.remove_prefix(2);
  } else if (s.size() > 1 && s[0] == '0') {
    base = 8;
    s.remove_prefix(1);
  }
  // The largest magnitude allowed is 2^63 for a negative value, so that INT64_MIN fits, and
  // INT64_MAX otherwise.
  const uint64_t limit = negative ? uint64_t{1} << 63 : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  uint64_t value = 0;
  bool any_digit = false;
  bool overflow = false;
  for (char c : s) {
    if (c == '_') continue;
    const int d = DigitValue(c);
    if (d >= base) return IntParse::kNotInteger;
    any_digit = true;
    // Tests value*base+d <= limit without overflowing uint64_t. E.g. in decimal with limit
    // 9223372036854775807 and value 922337203685477580: for d 8, (limit-8)/10 is
    // 922337203685477579, so the value overflows; for d 7 it does not.
    if (value > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) overflow = true;
    // After an overflow the scan goes on, so a later bad digit reports not an integer rather than
    // out of range.
    if (!overflow) value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  if (!any_digit) return IntParse::kNotInteger;
  if (overflow) return IntParse::kOutOfRange;
  // The negation wraps in uint64_t and the cast gives the negative value; e.g. a magnitude of 2^63
  // becomes INT64_MIN.
  out = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
  return IntParse::kOk;
}

// One field of a record: its key and how its value is stored.
using FieldDecoder = std::function<absl::Status(const YAML::Node& value, const std::string& path)>;
struct Field {
  const char* key;
  FieldDecoder decode;
};

// A null node leaves the whole record as it is. Keys that are not scalars are skipped, and a key
// matching several fields uses the first. Paths nest with dots, e.g. Server.RunMode.
absl::Status DecodeRecord(const YAML::Node& node, const std::string& path, std::initializer_list<Field> fields) {
  if (node.IsNull()) return absl::OkStatus();
  if (!node.IsMap()) return WrongKind(node, path, "a mapping");
  for (const auto& item : node) {
    if (!item.first.IsScalar()) continue;
    const std::string& key = item.first.Scalar();
    for (const Field& field : fields) {
      if (key != field.key) continue;
      const YAML::Node& value = item.second;
      if (value.IsNull()) break;  // leaves the field as it is
      KESTRUN_RETURN_IF_ERROR(field.decode(value, path.empty() ? key : path + "." + key));
      break;
    }
  }
  return absl::OkStatus();
}

Field TextField(const char* key, std::string& out) {
  // The decoder keeps a reference to out, so the destination must outlive decoding. Any scalar is
  // taken as text, quoted or not and whatever its tag.
  return {key, [&out](const YAML::Node& value, const std::string& path) {
            if (!value.IsScalar()) return WrongKind(value, path, "a text");
            out = value.Scalar();
            return absl::OkStatus();
          }};
}

Field IntField(const char* key, int64_t& out) {
  return {key, [&out](const YAML::Node& value, const std::string& path) {
            if (!value.IsScalar()) return WrongKind(value, path, "an integer");
            std::string quoted;
            log::AppendQuotedText(quoted, value.Scalar());
            // A quoted scalar is refused here even when it looks like a number, e.g. a quoted 12.
            if (!UntaggedOr(value, kIntTag)) return DecodeError(value, path + ": " + quoted + " is not an integer");
            switch (ParseInt64(value.Scalar(), out)) {
              case IntParse::kOk: return absl::OkStatus();
              case IntParse::kOutOfRange:
                return DecodeError(value, path + ": " + quoted + " is out of range for a 64-bit integer");
              case IntParse::kNotInteger: break;
            }
            return DecodeError(value, path + ": " + quoted + " is not an integer");
          }};
}

Field BoolField(const char* key, bool& out) {
  return {key, [&out](const YAML::Node& value, const std::string& path) {
            if (!value.IsScalar()) return WrongKind(value, path, "a boolean");
            // Both the tag check and the spelling must pass, so a quoted yes is not a boolean.
            if (UntaggedOr(value, kBoolTag) && ParseBool(value.Scalar(), out)) return absl::OkStatus();
            std::string quoted;
            log::AppendQuotedText(quoted, value.Scalar());
            return DecodeError(value, path + ": " + quoted + " is not a boolean");
          }};
}

template <typename Record>
Field RecordField(const char* key, Record& out,
                  absl::Status (*decode)(const YAML::Node&, const std::string&, Record&)) {
  // out is captured by reference and decode by value, so a nested record's decoder writes into the
  // outer record's field.
  return {key, [&out, decode](const YAML::Node& value, const std::string& path) { return decode(value, path, out); }};
}

absl::Status DecodeServer(const YAML::Node& node, const std::string& path, ServerConfig& out) {
  return DecodeRecord(node, path,
                      {TextField("RunMode", out.RunMode), TextField("CloudInferService", out.CloudInferService),
                       IntField("InferTimeoutSeconds", out.InferTimeoutSeconds)});
}

absl::Status DecodeEndpoint(const YAML::Node& node, const std::string& path, configure::GrpcEndpoint& out) {
  return DecodeRecord(node, path, {TextField("Url", out.Url), BoolField("IsSecure", out.IsSecure)});
}

absl::Status DecodeGateway(const YAML::Node& node, const std::string& path, InferGateway& out) {
  return DecodeRecord(node, path, {RecordField("Addr", out.Addr, &DecodeEndpoint)});
}

absl::Status DecodeRun(const YAML::Node& node, const std::string& path, RunConfig& out) {
  return DecodeRecord(node, path, {RecordField("Server", out.Server, &DecodeServer)});
}

absl::Status DecodeEnvs(const YAML::Node& node, const std::string& path, EnvsConfig& out) {
  return DecodeRecord(node, path, {RecordField("InferGateway", out.InferGateway, &DecodeGateway)});
}

// Parses `text` and decodes its first document into a new record. YAML
// exceptions end here.
template <typename Record>
absl::StatusOr<Record> DecodeDocument(std::string_view text,
                                      absl::Status (*decode)(const YAML::Node&, const std::string&, Record&)) {
  Record record;
  try {
    // YAML::Load reads only the first document. An empty text gives a null root, which decodes to
    // a default record.
    const YAML::Node root = YAML::Load(std::string(text));
    if (!root.IsNull() && !root.IsMap()) {
      return DecodeError(root, "the top level must be a mapping, found " + Describe(root));
    }
    KESTRUN_RETURN_IF_ERROR(decode(root, "", record));
  } catch (const YAML::Exception& e) {
    if (e.mark.is_null()) return absl::InvalidArgumentError(e.msg);
    return absl::InvalidArgumentError("line " + std::to_string(e.mark.line + 1) + ", column " +
                                      std::to_string(e.mark.column + 1) + ": " + e.msg);
  } catch (const std::exception& e) {
    return absl::InvalidArgumentError(e.what());
  }
  return record;
}

}  // namespace

absl::StatusOr<RunConfig> DecodeRunConfig(std::string_view yaml_text) {
  return DecodeDocument<RunConfig>(yaml_text, &DecodeRun);
}

absl::StatusOr<EnvsConfig> DecodeEnvsConfig(std::string_view yaml_text) {
  return DecodeDocument<EnvsConfig>(yaml_text, &DecodeEnvs);
}

std::string ConfigText(const Config& config) {
  const ServerConfig& server = config.RunConfig.Server;
  const configure::GrpcEndpoint& addr = config.EnvsConfig.InferGateway.Addr;
  // E.g. mode dev, service svc, timeout 30, url u and an insecure endpoint give {{{dev svc 30}}
  // {{{u false}}}}.
  return "{{{" + server.RunMode + " " + server.CloudInferService + " " + std::to_string(server.InferTimeoutSeconds) +
         "}} {{{" + addr.Url + " " + (addr.IsSecure ? "true" : "false") + "}}}}";
}

absl::StatusOr<Config> SetConfig(const std::string& path) {
  // Uses the fixed kSiteFilePath and kEnvsConfigPath. internal::SetConfig takes the paths as
  // parameters, so other paths can be passed to it.
  return internal::SetConfig(path, kSiteFilePath, kEnvsConfigPath);
}

namespace internal {
namespace {

// The failure of one loading step, as the whole line that start-up logs.
absl::Status StepError(const char* step, const absl::Status& cause) {
  // Keeps the cause's code and prefixes the step, e.g. "read config file fail: " followed by the
  // read error.
  return absl::Status(cause.code(), std::string(step) + ": " + std::string(cause.message()));
}

}  // namespace

absl::StatusOr<Config> SetConfig(const std::string& path, const std::string& site_path,
                                  const std::string& envs_path) {
  log::Infof("Use config file %s", path);
  Config config;

  absl::StatusOr<std::string> run_text = base::ReadWholeFile(path);
  if (!run_text.ok()) return StepError("read config file fail", run_text.status());
  absl::StatusOr<RunConfig> run = DecodeRunConfig(*run_text);
  if (!run.ok()) return StepError("unmarshal config file fail", run.status());
  config.RunConfig = *std::move(run);

  struct stat st;
  // Only a missing site file is logged, and loading carries on. Any other stat failure passes
  // silently, and the site file is never read here.
  if (::stat(site_path.c_str(), &st) != 0 && errno == ENOENT) {
    log::Errorf("envs config not found, use default: %v", base::FileError("stat", site_path, ENOENT));
  }

  // The envs file is required: a read or decode failure fails the whole load, and no partial
  // Config is returned.
  absl::StatusOr<std::string> envs_text = base::ReadWholeFile(envs_path);
  if (!envs_text.ok()) return StepError("read envs config file fail", envs_text.status());
  absl::StatusOr<EnvsConfig> envs = DecodeEnvsConfig(*envs_text);
  if (!envs.ok()) return StepError("unmarshal envs config file fail", envs.status());
  config.EnvsConfig = *std::move(envs);

  log::Infoln(ConfigText(config));
  return config;
}

}  // namespace internal
}  // namespace kestrun::conf
