/*
 * Turns values into compact JSON text. AppendQuoted escapes a string byte by byte: ASCII goes
 * through a switch, and other bytes are handed to base::DecodeUtf8. Writer appends everything to
 * one buffer, and every value method first calls BeforeValue. BeforeValue decides whether a comma
 * is needed from two things: a stack holding one flag per open container, and a flag saying a key
 * was just written. EncodeStringMap drives a Writer over a std::map, so members come out in key
 * order.
 */
#include "robot_libs/json/json_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "robot_libs/base/utf8.h"

namespace kestrun::json_writer {
namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
  // Reserves only the unescaped size plus two quotes; escapes can still make the string grow past
  // this.
  out.reserve(out.size() + text.size() + 2);
  out.push_back('"');
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // ASCII bytes never start a multibyte sequence, so each one is handled on its own and advances
    // i by exactly one.
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '<': out += "\\u003c"; break;
        case '>': out += "\\u003e"; break;
        case '&': out += "\\u0026"; break;
        default:
          if (c < 0x20) {
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
          } else {
            out.push_back(static_cast<char>(c));
          }
      }
      ++i;
      continue;
    }
    const base::Utf8Char decoded = base::DecodeUtf8(text, i);
    // An invalid sequence costs one replacement and advances one byte, so the next byte is
    // examined afresh; a truncated E6 97 therefore yields two replacements.
    if (!decoded.valid) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    const size_t n = decoded.length;
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    if (n == 3 && c == 0xE2 && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
      // The 0xFE mask above accepts both A8 and A9; this picks which escape to write.
      out += (text[i + 2] == '\xA8') ? "\\u2028" : "\\u2029";
    } else {
      // Every other valid sequence is copied through unchanged, all n bytes at once.
      out.append(text.substr(i, n));
    }
    i += n;
  }
  out.push_back('"');
}

std::string Quote(std::string_view text) {
  std::string out;
  AppendQuoted(out, text);
  return out;
}

// Key also calls this, so the comma goes before the key, and the value that follows only clears
// after_key_. With an empty stack (top level) nothing is written.
void Writer::BeforeValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!has_items_.empty()) {
    if (has_items_.back()) out_.push_back(',');
    has_items_.back() = true;
  }
}

Writer& Writer::BeginObject() {
  BeforeValue();
  out_.push_back('{');
  has_items_.push_back(false);
  return *this;
}

// The parent's flag was already set when the container began, so ending it only closes and pops.
// Each End must match an earlier Begin.
Writer& Writer::EndObject() {
  out_.push_back('}');
  has_items_.pop_back();
  return *this;
}

Writer& Writer::BeginArray() {
  BeforeValue();
  out_.push_back('[');
  has_items_.push_back(false);
  return *this;
}

Writer& Writer::EndArray() {
  out_.push_back(']');
  has_items_.pop_back();
  return *this;
}

Writer& Writer::Key(std::string_view key) {
  BeforeValue();
  AppendQuoted(out_, key);
  out_.push_back(':');
  after_key_ = true;
  return *this;
}

Writer& Writer::String(std::string_view value) {
  BeforeValue();
  AppendQuoted(out_, value);
  return *this;
}

Writer& Writer::Int(int64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
  return *this;
}

Writer& Writer::Uint(uint64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
  return *this;
}

Writer& Writer::Double(double value) {
  BeforeValue();
  if (!std::isfinite(value)) {
    out_ += "null";
    return *this;
  }
  char buf[32];
  // Tries %g precisions 1 to 17 and keeps the first that reads back equal. For 0.1, precision 1
  // already gives "0.1"; 1e300 gives "1e+300". Seventeen digits always round-trip a double.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  out_ += buf;
  return *this;
}

Writer& Writer::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
  return *this;
}

Writer& Writer::Null() {
  BeforeValue();
  out_ += "null";
  return *this;
}

// The text is not checked, and it counts as one value for comma placement.
Writer& Writer::Raw(std::string_view json) {
  BeforeValue();
  out_.append(json);
  return *this;
}

std::string EncodeStringMap(const std::map<std::string, std::string>& pairs) {
  Writer w;
  w.BeginObject();
  // std::map iterates in ascending key order, which fixes the member order.
  for (const auto& [key, value] : pairs) w.Key(key).String(value);
  w.EndObject();
  return w.Take();
}

}  // namespace kestrun::json_writer
