// Feeds one text to every parser of identifiers and error details: the
// resource identifier's text and JSON forms, the UUID's text, JSON and
// database forms, and the JSON forms of TargetInfo and FieldInfo.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "robot_libs/ormtype/uuid.h"
#include "rpc/errdetails/error_details.h"
#include "rpc/errfields/error_fields.h"
#include "rpc/resource/resource.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void Identifier(std::string_view text) {
  auto [application, type, id] = kestrun::resource::ParseString(text);
  kestrun::resource::BuildString(application, type, id);

  toolkit::rpc::Identifier identifier;
  kestrun::resource::UnmarshalJSON(identifier, text);
  // Whatever was read, the JSON written back is one valid JSON string.
  const std::string json = kestrun::resource::MarshalJSON(identifier);
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  Require(doc.is_string());
}

void Uuid(std::string_view text) {
  using kestrun::ormtype::UUID;
  absl::StatusOr<UUID> parsed = UUID::Parse(text);
  if (parsed.ok()) {
    Require(UUID::Parse(parsed->String()).value() == *parsed);
    Require(UUID::Parse(parsed->URN()).value() == *parsed);
  }
  UUID u;
  if (u.UnmarshalJSON(text).ok()) {
    UUID back;
    Require(back.UnmarshalJSON(u.MarshalJSON()).ok() && back == u);
  }
  UUID scanned(UUID::Bytes{1});
  const UUID before = scanned;
  if (!scanned.Scan(text).ok()) Require(scanned == before);
}

void ErrorDetails(std::string_view text) {
  toolkit::rpc::TargetInfo info;
  if (kestrun::errdetails::UnmarshalJSON(info, text).ok()) {
    const std::string once = kestrun::errdetails::MarshalJSON(&info);
    toolkit::rpc::TargetInfo back;
    Require(kestrun::errdetails::UnmarshalJSON(back, once).ok());
    Require(kestrun::errdetails::MarshalJSON(&back) == once);
  }
  toolkit::rpc::FieldInfo fields;
  if (kestrun::errfields::UnmarshalJSON(fields, text).ok()) {
    const std::string once = kestrun::errfields::MarshalJSON(fields);
    toolkit::rpc::FieldInfo back;
    Require(kestrun::errfields::UnmarshalJSON(back, once).ok());
    Require(kestrun::errfields::MarshalJSON(back) == once);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Identifier(text);
  Uuid(text);
  ErrorDetails(text);
  return 0;
}
