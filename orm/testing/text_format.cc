/*
 * Expands "@n" markers into identifier text and parses the result as protobuf text format. A parse
 * failure is reported as a non-fatal test failure that quotes the unexpanded text.
 */
#include "orm/testing/text_format.h"

#include <algorithm>

#include "absl/strings/ascii.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "google/protobuf/text_format.h"
#include "orm/testing/ids.h"

namespace kestrun::orm::testing {

std::string ExpandIds(absl::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // find returns npos when no "@" remains; clamping it to the size lets the same substr copy the
    // tail and then end the loop.
    const size_t at = std::min(text.find('@', i), text.size());
    absl::StrAppend(&out, text.substr(i, at - i));
    if (at == text.size()) break;
    size_t end = at + 1;
    while (end < text.size() && absl::ascii_isdigit(static_cast<unsigned char>(text[end]))) ++end;
    int n = 0;
    // An empty digit run ("@x") or one too large for int makes SimpleAtoi fail, so the "@" and its
    // digits are copied unchanged.
    if (absl::SimpleAtoi(text.substr(at + 1, end - at - 1), &n)) {
      absl::StrAppend(&out, IdText(n));
    } else {
      absl::StrAppend(&out, text.substr(at, end - at));
    }
    i = end;
  }
  return out;
}

void ParseTextInto(absl::string_view text, google::protobuf::Message& message) {
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(ExpandIds(text), &message)) << text;
}

}  // namespace kestrun::orm::testing
