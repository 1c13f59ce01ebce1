/*
 * Builds and parses the "application/type/id" text of an Identifier and wraps it as JSON.
 * BuildString trims white space, including non-ASCII white space, from each part and joins the
 * non-empty parts. ParseString trims slashes and splits from the left. MarshalJSON quotes the
 * text, writing "null" for an empty identifier. UnmarshalJSON reverses this and falls back to the
 * raw text when the input is not a JSON string.
 */
#include "rpc/resource/resource.h"

#include <nlohmann/json.hpp>

#include "robot_libs/json/json_writer.h"

namespace kestrun::resource {
namespace {

// Code points with the Unicode White_Space property beyond ASCII, in UTF-8.
constexpr std::string_view kWideSpaces[] = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Length of the white space that `text` starts with (front) or ends with.
size_t SpaceLength(std::string_view text, bool front) {
  if (text.empty()) return 0;
  if (IsAsciiSpace(front ? text.front() : text.back())) return 1;
  for (std::string_view space : kWideSpaces) {
    if (text.size() < space.size()) continue;
    if ((front ? text.substr(0, space.size()) : text.substr(text.size() - space.size())) == space) {
      return space.size();
    }
  }
  return 0;
}

// Removes one space at a time from each end until SpaceLength finds none, so runs that mix ASCII
// and wider spaces are removed too.
std::string_view TrimSpace(std::string_view text) {
  while (size_t n = SpaceLength(text, true)) text.remove_prefix(n);
  while (size_t n = SpaceLength(text, false)) text.remove_suffix(n);
  return text;
}

std::string_view Trim(std::string_view text, char c) {
  while (!text.empty() && text.front() == c) text.remove_prefix(1);
  while (!text.empty() && text.back() == c) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string BuildString(std::string_view application_name, std::string_view resource_type,
                        std::string_view resource_id) {
  std::string out;
  // Example: (" app ", "", "x") trims to "app", "" and "x", skips the empty part and gives
  // "app/x".
  for (std::string_view part : {application_name, resource_type, resource_id}) {
    part = TrimSpace(part);
    if (part.empty()) continue;
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

// Example: "/a/b/c/d/" trims to "a/b/c/d", splits at positions 1 and 3, and gives {"a", "b",
// "c/d"}; "b/c" gives {"", "b", "c"}.
std::tuple<std::string, std::string, std::string> ParseString(std::string_view text) {
  text = Trim(text, '/');
  const size_t first = text.find('/');
  if (first == std::string_view::npos) return {"", "", std::string(text)};
  const size_t second = text.find('/', first + 1);
  if (second == std::string_view::npos) {
    return {"", std::string(text.substr(0, first)), std::string(text.substr(first + 1))};
  }
  return {std::string(text.substr(0, first)), std::string(text.substr(first + 1, second - first - 1)),
          std::string(text.substr(second + 1))};
}

std::string MarshalText(const toolkit::rpc::Identifier& id) {
  return BuildString(id.application_name(), id.resource_type(), id.resource_id());
}

std::string MarshalJSON(const toolkit::rpc::Identifier& id) {
  const std::string text = MarshalText(id);
  return json_writer::Quote(text.empty() ? "null" : text);
}

void UnmarshalJSON(toolkit::rpc::Identifier& id, std::string_view json) {
  std::string text;
  // With exceptions off, invalid JSON yields a discarded value instead of throwing, so it takes
  // the else branch.
  const nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_string()) {
    text = doc.get<std::string>();
  } else {
    // Example: the unterminated `"a/b` is not valid JSON and becomes a/b; JSON null is not a
    // string and stays the text null.
    text = std::string(Trim(json, '"'));
  }
  if (text == "null") {
    id.clear_application_name();
    id.clear_resource_type();
    id.clear_resource_id();
    return;
  }
  auto [application, type, resource_id] = ParseString(text);
  id.set_application_name(std::move(application));
  id.set_resource_type(std::move(type));
  id.set_resource_id(std::move(resource_id));
}

}  // namespace kestrun::resource
