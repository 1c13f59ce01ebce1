/*
 * Keeps FieldInfo as a protobuf map from each target to a list of descriptions, and converts it to
 * and from JSON. AddField is the one way entries grow. UnmarshalJSON validates the whole document
 * and then replays each description through AddField, while MarshalJSON sorts the targets before
 * writing.
 */
#include "rpc/errfields/error_fields.h"

#include <map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "robot_libs/json/json_writer.h"

namespace kestrun::errfields {

// operator[] on the protobuf map creates an empty list for a new target before the append.
void AddField(toolkit::rpc::FieldInfo& info, std::string_view target, std::string_view description) {
  (*info.mutable_fields())[std::string(target)].add_values(std::string(description));
}

std::string MarshalJSON(const toolkit::rpc::FieldInfo& info) {
  // Protobuf map order is unspecified, so the targets are re-sorted by bytes here. The views point
  // into info's own keys and are used only while info is unchanged.
  std::map<std::string_view, const toolkit::rpc::StringListValue*> sorted;
  for (const auto& [target, list] : info.fields()) sorted.emplace(target, &list);
  json_writer::Writer w;
  w.BeginObject();
  for (const auto& [target, list] : sorted) {
    w.Key(target).BeginArray();
    for (const std::string& description : list->values()) w.String(description);
    w.EndArray();
  }
  w.EndObject();
  return w.Take();
}

absl::Status UnmarshalJSON(toolkit::rpc::FieldInfo& info, std::string_view json) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(json.begin(), json.end());
  } catch (const nlohmann::json::exception& e) {
    return absl::InvalidArgumentError(e.what());
  }
  if (!doc.is_object()) return absl::InvalidArgumentError("FieldInfo: JSON text is not an object");
  // Everything is checked before anything is added.
  std::vector<std::pair<std::string, std::vector<std::string>>> decoded;
  for (const auto& [target, list] : doc.items()) {
    if (!list.is_array()) {
      return absl::InvalidArgumentError("FieldInfo: member " + json_writer::Quote(target) + " is not an array");
    }
    std::vector<std::string> descriptions;
    for (const nlohmann::json& d : list) {
      if (!d.is_string()) {
        return absl::InvalidArgumentError("FieldInfo: member " + json_writer::Quote(target) +
                                          " holds an element that is not a string");
      }
      descriptions.push_back(d.get<std::string>());
    }
    decoded.emplace_back(target, std::move(descriptions));
  }
  // A target with an empty array never reaches AddField, so it gets no entry.
  for (const auto& [target, descriptions] : decoded) {
    for (const std::string& d : descriptions) AddField(info, target, d);
  }
  return absl::OkStatus();
}

}  // namespace kestrun::errfields
