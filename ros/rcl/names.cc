/*
 * Validates ROS node names and namespaces and resolves service names to absolute form. The
 * namespace and service checks share TopicNameProblem, which returns a reason string that the
 * public functions wrap into an InvalidArgument status with the offending input.
 */
#include "ros/rcl/names.h"

#include "absl/strings/str_cat.h"

namespace kestrun::ros {
namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsAlpha(c) || IsDigit(c) || c == '_'; }

// The reason why `name` is no valid ROS topic name, or "" when it is one.
// Besides the name characters it may hold '/', and '~' as its first
// character when `allow_tilde`.
std::string TopicNameProblem(std::string_view name, bool allow_tilde) {
  if (name.empty()) return "must not be empty";
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (IsNameChar(c) || c == '/') continue;
    if (c == '~' && allow_tilde) {
      if (i != 0) return "'~' is allowed only at the start";
      // A lone "~" passes, while "~x" is rejected here.
      if (name.size() > 1 && name[1] != '/') return "'~' must be followed by '/'";
      continue;
    }
    if (c == '{' || c == '}') return "substitutions are not supported";
    return absl::StrCat("must not contain '", std::string(1, c), "'");
  }
  if (name.back() == '/') return "must not end with '/'";
  if (name.find("//") != std::string_view::npos) return "must not contain repeated '/'";
  // Splits on '/' and checks the first character of each token. The empty token before a leading
  // '/' is skipped by end > start, and start passes size() after the last token, which ends the
  // loop. "/a/1b" fails at the token "1b".
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (end > start && IsDigit(name[start])) return "a token must not start with a digit";
    start = end + 1;
  }
  return "";
}

}  // namespace

absl::Status ValidateNodeName(std::string_view name) {
  std::string problem;
  if (name.empty()) {
    problem = "must not be empty";
  } else if (IsDigit(name[0])) {
    problem = "must not start with a digit";
  } else {
    for (char c : name) {
      if (!IsNameChar(c)) {
        problem = absl::StrCat("must not contain '", std::string(1, c), "'");
        break;
      }
    }
  }
  if (problem.empty()) return absl::OkStatus();
  return absl::InvalidArgumentError(absl::StrCat("invalid node name: \"", std::string(name), "\" ", problem));
}

absl::StatusOr<std::string> NormalizeNamespace(std::string_view node_namespace) {
  std::string ns(node_namespace);
  if (ns.empty() || ns[0] != '/') ns.insert(0, "/");
  // "/" is the root namespace and would otherwise fail the trailing-'/' check.
  const std::string problem = ns == "/" ? "" : TopicNameProblem(ns, /*allow_tilde=*/false);
  if (problem.empty()) return ns;
  return absl::InvalidArgumentError(absl::StrCat("invalid node namespace: \"", std::string(node_namespace), "\" ", problem));
}

absl::StatusOr<std::string> ExpandServiceName(std::string_view name, std::string_view node_name,
                                              std::string_view node_namespace) {
  const std::string problem = TopicNameProblem(name, /*allow_tilde=*/true);
  if (!problem.empty()) {
    return absl::InvalidArgumentError(absl::StrCat("invalid service name: \"", std::string(name), "\" ", problem));
  }
  // node_namespace is used as given, so it should already be in the form NormalizeNamespace
  // returns; the root "/" becomes an empty prefix to avoid "//".
  const std::string ns_prefix = node_namespace == "/" ? "" : std::string(node_namespace);
  if (name[0] == '/') return std::string(name);
  // With node "talker" in "/robot", "~" gives "/robot/talker" and "~/x" gives "/robot/talker/x",
  // while "x" in "/" gives "/x".
  if (name[0] == '~') return absl::StrCat(ns_prefix, "/", std::string(node_name), std::string(name.substr(1)));
  return absl::StrCat(ns_prefix, "/", std::string(name));
}

}  // namespace kestrun::ros
