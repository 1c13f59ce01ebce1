// Messages of the record tests written in protobuf text format, with "@n"
// standing for identifier n (orm/testing/ids.h) as a message value:
// "filter { CustomerId @7 ids { uuids @1 uuids @2 } }". An "@" that no digit
// follows stays as it is; one inside a quoted string is expanded too.
#ifndef KESTRUN_ORM_TESTING_TEXT_FORMAT_H_
#define KESTRUN_ORM_TESTING_TEXT_FORMAT_H_

#include <string>

#include "absl/strings/string_view.h"
#include "google/protobuf/message.h"
#include "gtest/gtest.h"

namespace kestrun::orm::testing {

// `text` with every "@n" written out.
std::string ExpandIds(absl::string_view text);

// Parses `text` into `message`; a test failure naming the text when it does
// not parse.
void ParseTextInto(absl::string_view text, google::protobuf::Message& message);

// The message that `text` describes.
template <typename M>
M ParseText(absl::string_view text) {
  M message;
  ParseTextInto(text, message);
  return message;
}

}  // namespace kestrun::orm::testing

#endif  // KESTRUN_ORM_TESTING_TEXT_FORMAT_H_
