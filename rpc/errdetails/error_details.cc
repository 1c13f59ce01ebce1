/*
 * Converts a TargetInfo error detail to and from a JSON object of text members. Writing goes
 * through json_writer, and CodeText turns the code into its google.rpc.Code name. Reading parses
 * with nlohmann::json and rejects any value that is not an object and any member that is not a
 * text. Only then does it set all three fields, turning the code text back into a number with
 * CodeFromText.
 */
#include "rpc/errdetails/error_details.h"

#include <charconv>
#include <cstdint>
#include <map>

#include <nlohmann/json.hpp>

#include "google/rpc/code.pb.h"
#include "robot_libs/json/json_writer.h"

namespace kestrun::errdetails {
namespace {

// google.rpc.Code 12 is written under this name, and read back from it.
constexpr std::string_view kNotImplemented = "NOT_IMPLEMENTED";
constexpr int32_t kNotImplementedCode = 12;

// Example: 5 gives "NOT_FOUND" from the descriptor; 99 has no enum value and gives "99".
std::string CodeText(int32_t code) {
  if (code == kNotImplementedCode) return std::string(kNotImplemented);
  const auto* value = google::rpc::Code_descriptor()->FindValueByNumber(code);
  return value != nullptr ? value->name() : std::to_string(code);
}

int32_t CodeFromText(const std::string& text) {
  if (text.empty()) return google::rpc::OK;
  std::string upper = text;
  for (char& c : upper) {
    // Only ASCII letters are folded, so "not_found" matches NOT_FOUND.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == kNotImplemented) return kNotImplementedCode;
  if (const auto* value = google::rpc::Code_descriptor()->FindValueByName(upper)) return value->number();
  // Codes without a name are written in decimal.
  int32_t number = 0;
  const char* end = text.data() + text.size();
  // Parsed from the original text. Trailing bytes ("1e3" stops at "e") or a value beyond int32
  // ("99999999999") fail this check and give UNKNOWN.
  auto [ptr, ec] = std::from_chars(text.data(), end, number);
  if (ec == std::errc() && ptr == end) return number;
  return google::rpc::UNKNOWN;
}

}  // namespace

std::string MarshalJSON(const toolkit::rpc::TargetInfo* info) {
  const toolkit::rpc::TargetInfo& detail =
      info != nullptr ? *info : toolkit::rpc::TargetInfo::default_instance();
  json_writer::Writer w;
  w.BeginObject();
  w.Key("code").String(CodeText(detail.code()));
  if (!detail.message().empty()) w.Key("message").String(detail.message());
  if (!detail.target().empty()) w.Key("target").String(detail.target());
  w.EndObject();
  return w.Take();
}

absl::Status UnmarshalJSON(toolkit::rpc::TargetInfo& info, std::string_view json) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(json.begin(), json.end());
  } catch (const nlohmann::json::exception& e) {
    return absl::InvalidArgumentError(e.what());
  }
  if (!doc.is_object()) return absl::InvalidArgumentError("TargetInfo: JSON text is not an object");
  std::map<std::string, std::string> members;
  // Every member is checked, including keys that are ignored later, and info is not touched until
  // all have passed, so a failed call leaves info as it was.
  for (const auto& [key, value] : doc.items()) {
    if (!value.is_string()) {
      return absl::InvalidArgumentError("TargetInfo: member " + json_writer::Quote(key) + " is not a string");
    }
    members[key] = value.get<std::string>();
  }
  // operator[] yields an empty text for a missing key, so absent members clear message and target
  // and make the code OK.
  info.set_message(members["message"]);
  info.set_target(members["target"]);
  info.set_code(CodeFromText(members["code"]));
  return absl::OkStatus();
}

}  // namespace kestrun::errdetails
