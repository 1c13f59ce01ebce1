#include "ros_service/infer_params.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "absl/status/status.h"
#include "robot_libs/base/utf8.h"
#include "robot_libs/json/json_writer.h"

namespace kestrun::ros_service {
namespace {

using Json = nlohmann::json;

// Builds the pairs from the parser's events. Nesting below the members of
// the top-level object is only counted, never stored.
class ParamsSax final : public nlohmann::json_sax<Json> {
 public:
  bool null() override {
    if (depth_ == 0) return true;  // top-level null: no pairs
    if (depth_ == 1) pairs_[key_].clear();
    return true;
  }
  bool boolean(bool) override { return Scalar("a boolean"); }
  bool number_integer(number_integer_t) override { return Scalar("a number"); }
  bool number_unsigned(number_unsigned_t) override { return Scalar("a number"); }
  bool number_float(number_float_t, const string_t&) override { return Scalar("a number"); }
  bool string(string_t& val) override {
    if (depth_ == 1) {
      pairs_[key_] = std::move(val);
      return true;
    }
    return Scalar("a text");
  }
  bool binary(binary_t&) override { return Scalar("binary data"); }
  bool start_object(std::size_t) override {
    if (depth_ != 0) Mismatch("an object");
    ++depth_;
    return true;
  }
  bool key(string_t& val) override {
    if (depth_ == 1) key_ = std::move(val);
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    Mismatch("an array");
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    // what() is "[json.exception.parse_error.<id>] <message>"; the bracketed
    // library tag says nothing to the reader of a response.
    std::string_view what = ex.what();
    const size_t tag_end = what.find("] ");
    if (what.rfind("[json.exception.", 0) == 0 && tag_end != std::string_view::npos) {
      what.remove_prefix(tag_end + 2);
    }
    syntax_error_ = base::ToValidUtf8(what);
    return false;
  }

  std::optional<std::string>& syntax_error() { return syntax_error_; }
  std::optional<std::string>& type_error() { return type_error_; }
  std::map<std::string, std::string>& pairs() { return pairs_; }

 private:
  // A value that is not a container, at the current depth.
  bool Scalar(const char* kind) {
    if (depth_ <= 1) Mismatch(kind);
    return true;
  }

  // Records the first value of the wrong kind. Parsing goes on, so that a
  // syntax error later in the text is still the one reported.
  void Mismatch(const char* kind) {
    if (type_error_ || depth_ > 1) return;
    if (depth_ == 0) {
      type_error_ = std::string("params must be a JSON object or null, not ") + kind;
    } else {
      type_error_ = "params member " + json_writer::Quote(key_) + " must be a text or null, not " + kind;
    }
  }

  int64_t depth_ = 0;
  std::string key_;
  std::map<std::string, std::string> pairs_;
  std::optional<std::string> syntax_error_;
  std::optional<std::string> type_error_;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape starting at text[i], or -1.
int EscapedUnit(std::string_view text, size_t i) {
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
  int value = 0;
  for (size_t k = i + 2; k < i + 6; ++k) {
    const int h = HexValue(text[k]);
    if (h < 0) return -1;
    value = value * 16 + h;
  }
  return value;
}

// Inside JSON texts, the robot software that writes and reads these params
// treats two things leniently that the parser refuses: a byte that is not
// part of a valid UTF-8 sequence (text from old components in a legacy
// encoding), and a "\uXXXX" escape of a surrogate that is not part of a pair
// (valid JSON, but it names no character). Both read as U+FFFD. The text is
// rewritten so that the parser reads them that way: each invalid byte becomes
// the three bytes of U+FFFD, a lone surrogate escape "\ufffd". Bytes outside
// texts are left for the parser to refuse.
std::string ReplaceUndecodableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (!in_string) {
      in_string = (c == '"');
      out.push_back(c);
      ++i;
      continue;
    }
    if (c == '"') {
      in_string = false;
      out.push_back(c);
      ++i;
    } else if (c == '\\') {
      const int unit = EscapedUnit(text, i);
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        const int next = EscapedUnit(text, i + 6);
        if (next >= 0xDC00 && next <= 0xDFFF) {  // a proper pair
          out.append(text.substr(i, 12));
          i += 12;
          continue;
        }
      }
      if (unit >= 0xD800 && unit <= 0xDFFF) {
        out.append("\\ufffd");
        i += 6;
        continue;
      }
      out.push_back(c);
      ++i;
      // The escaped character; a byte beyond ASCII is an invalid escape that
      // the parser reports, whatever it is replaced by.
      if (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) out.push_back(text[i++]);
    } else if (static_cast<unsigned char>(c) < 0x80) {
      out.push_back(c);
      ++i;
    } else {
      const base::Utf8Char decoded = base::DecodeUtf8(text, i);
      if (decoded.valid) {
        out.append(text.substr(i, decoded.length));
      } else {
        out.append(base::kReplacementUtf8);
      }
      i += decoded.length;
    }
  }
  return out;
}

}  // namespace

absl::StatusOr<std::map<std::string, std::string>> DecodeInferParams(std::string_view text) {
  // Two inputs the parser would accept but are no JSON text: it skips a
  // leading byte order mark, and it stops reading at a zero byte as if the
  // input ended there. A zero byte is never valid JSON, not even in a text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    return absl::InvalidArgumentError("parse error at byte 0: byte order mark before the value");
  }
  if (const size_t zero = text.find('\0'); zero != std::string_view::npos) {
    return absl::InvalidArgumentError("parse error at byte " + std::to_string(zero) + ": zero byte");
  }
  const std::string input = ReplaceUndecodableText(text);
  ParamsSax sax;
  const bool parsed = Json::sax_parse(input.begin(), input.end(), &sax, nlohmann::json::input_format_t::json,
                                      /*strict=*/true, /*ignore_comments=*/false);
  if (!parsed || sax.syntax_error()) {
    return absl::InvalidArgumentError(sax.syntax_error() ? *sax.syntax_error() : "parse error");
  }
  if (sax.type_error()) return absl::InvalidArgumentError(*sax.type_error());
  return std::move(sax.pairs());
}

}  // namespace kestrun::ros_service
