// Fuzzes the CloudInfer parameter decoder and the result encoder.
//
// The input is read twice: as request parameters, checked against an
// oracle built on nlohmann's parser, and as a result map (pairs split at zero
// bytes), whose encoding must be JSON that reads back as the same map.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "robot_libs/base/utf8.h"
#include "robot_libs/json/json_writer.h"
#include "ros_service/infer_params.h"

namespace {

using Pairs = std::map<std::string, std::string>;

void Check(bool ok) {
  if (!ok) std::abort();
}

// What the decoder must return, computed independently: the whole text as a
// JSON document that is null or an object of texts and nulls. The document
// keeps only the last of duplicate keys, so the kinds of the members are
// judged from the parser's callback, where every member stands: one that is
// neither a text nor null fails the whole text, even when a later duplicate
// of its key is a text.
bool Oracle(std::string_view text, Pairs& out) {
  using Json = nlohmann::json;
  using Event = Json::parse_event_t;
  bool wrong_kind = false;
  // Depth 1 holds the members of a top-level container: its scalar values and
  // the starts of its nested containers.
  const Json::parser_callback_t judge = [&](int depth, Event event, Json& parsed) {
    if (depth == 1 && (event == Event::object_start || event == Event::array_start ||
                       (event == Event::value && !parsed.is_string() && !parsed.is_null()))) {
      wrong_kind = true;
    }
    return true;
  };
  const Json doc = Json::parse(text.begin(), text.end(), judge, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return false;
  if (doc.is_null()) return true;
  if (!doc.is_object() || wrong_kind) return false;
  for (const auto& [key, value] : doc.items()) out[key] = value.is_null() ? "" : value.get<std::string>();
  return true;
}

// True when the text holds a "\\uD800".."\\uDFFF" escape: nlohmann refuses
// lone surrogates, which the decoder reads as U+FFFD.
bool HasSurrogateEscape(std::string_view text) {
  for (size_t i = 0; i + 3 < text.size(); ++i) {
    if (text[i] == '\\' && text[i + 1] == 'u' && (text[i + 2] == 'd' || text[i + 2] == 'D')) {
      const char c = text[i + 3];
      if ((c >= '8' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) return true;
    }
  }
  return false;
}

void CheckDecoder(std::string_view text) {
  absl::StatusOr<Pairs> decoded = kestrun::ros_service::DecodeInferParams(text);
  if (!decoded.ok()) {
    Check(!decoded.status().message().empty());
    Check(kestrun::base::IsValidUtf8(std::string(decoded.status().message())));
  }
  // nlohmann's document parser skips a byte order mark and stops at a zero
  // byte; the decoder rejects both, so the oracle has no say on such input,
  // nor on surrogate escapes. The decoder reads each byte that is not UTF-8
  // as U+FFFD, which the oracle is shown directly.
  if (text.substr(0, 3) != "\xEF\xBB\xBF" && text.find('\0') == std::string_view::npos &&
      !HasSurrogateEscape(text)) {
    Pairs want;
    const bool want_ok = Oracle(kestrun::base::ToValidUtf8(text), want);
    Check(decoded.ok() == want_ok);
    if (want_ok) Check(*decoded == want);
  }
  if (!decoded.ok()) return;

  // Decoded texts are valid UTF-8, so encoding them loses nothing and the
  // encoding decodes back to the same pairs.
  const std::string encoded = kestrun::json_writer::EncodeStringMap(*decoded);
  absl::StatusOr<Pairs> again = kestrun::ros_service::DecodeInferParams(encoded);
  Check(again.ok() && *again == *decoded);
}

void CheckEncoder(std::string_view data) {
  Pairs pairs;
  bool all_valid = true;
  while (!data.empty()) {
    const size_t k = data.find('\0');
    const std::string key(data.substr(0, k));
    data = k == std::string_view::npos ? std::string_view() : data.substr(k + 1);
    const size_t v = data.find('\0');
    const std::string value(data.substr(0, v));
    data = v == std::string_view::npos ? std::string_view() : data.substr(v + 1);
    all_valid = all_valid && kestrun::base::IsValidUtf8(key) && kestrun::base::IsValidUtf8(value);
    pairs[key] = value;
  }
  const std::string encoded = kestrun::json_writer::EncodeStringMap(pairs);
  // Always one compact object of texts, valid UTF-8, with < > & escaped.
  Check(kestrun::base::IsValidUtf8(encoded));
  Check(encoded.find_first_of("<>&\n") == std::string::npos);
  nlohmann::json doc = nlohmann::json::parse(encoded, nullptr, /*allow_exceptions=*/false);
  Check(doc.is_object());
  if (all_valid) Check(doc.get<Pairs>() == pairs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckDecoder(text);
  CheckEncoder(text);
  return 0;
}
