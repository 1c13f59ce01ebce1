// Compact JSON writer shared by every JSON form the project produces.
//
// Output has no white space. Strings are escaped so that the text is safe to
// embed in HTML and always valid UTF-8: quotation mark and backslash get a
// backslash; \b \f \n \r \t are written short; other control bytes as \u00XX
// (lower-case hex); '<', '>' and '&' as \u003c, \u003e, \u0026; U+2028 and
// U+2029 as \u2028 and \u2029; each byte that is not part of a valid UTF-8
// sequence as \ufffd. Everything else, non-ASCII text included, is written as is.
#ifndef KESTRUN_ROBOT_LIBS_JSON_JSON_WRITER_H_
#define KESTRUN_ROBOT_LIBS_JSON_JSON_WRITER_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestrun::json_writer {

// Appends `text` to `out` as a quoted, escaped JSON string.
void AppendQuoted(std::string& out, std::string_view text);

// `text` as a quoted, escaped JSON string.
std::string Quote(std::string_view text);

// Builds one JSON value; commas between members and elements are inserted
// automatically. Callers are responsible for balanced Begin/End calls and for
// writing a Key before each member value.
class Writer {
 public:
  Writer& BeginObject();
  Writer& EndObject();
  Writer& BeginArray();
  Writer& EndArray();
  Writer& Key(std::string_view key);
  Writer& String(std::string_view value);
  Writer& Int(int64_t value);
  Writer& Uint(uint64_t value);
  // Shortest text that reads back as the same double; NaN and infinities,
  // which JSON cannot carry, are written as null.
  Writer& Double(double value);
  Writer& Bool(bool value);
  Writer& Null();
  // Appends an already encoded JSON value.
  Writer& Raw(std::string_view json);

  const std::string& str() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  void BeforeValue();

  std::string out_;
  // One entry per open container: true once it holds a member or element.
  std::vector<bool> has_items_;
  bool after_key_ = false;
};

// A map of texts as one JSON object, members in ascending byte order of keys.
std::string EncodeStringMap(const std::map<std::string, std::string>& pairs);

// The same for any map-like range of string pairs (such as a protobuf map),
// sorted here by key.
template <typename MapLike>
std::string EncodeStringMapUnordered(const MapLike& pairs) {
  std::map<std::string, std::string> sorted;
  for (const auto& kv : pairs) sorted.emplace(kv.first, kv.second);
  return EncodeStringMap(sorted);
}

}  // namespace kestrun::json_writer

#endif  // KESTRUN_ROBOT_LIBS_JSON_JSON_WRITER_H_
