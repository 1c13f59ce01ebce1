// The one notation of identifiers in the record tests: identifier n (0 to
// 255) is 16 bytes of value n. Each field of a case carries an identifier of
// its own, so that a condition built from the wrong field shows; a row's key
// names its row by its last byte. Identifier 0 is the zero identifier that an
// absent identifier is stored as.
//
// In text form (orm/testing/text_format.h) identifier n is written "@n":
// "CustomerId @7".
#ifndef KESTRUN_ORM_TESTING_IDS_H_
#define KESTRUN_ORM_TESTING_IDS_H_

#include <initializer_list>
#include <string>

#include "orm/query.h"
#include "utils/uuid.pb.h"

namespace kestrun::orm::testing {

// The bytes of identifier n.
std::string IdBytes(int n);

// The literal that a condition writes for identifier n: "0x" and 32
// upper-case hexadecimal digits.
std::string IdLit(int n);

// Identifier n as a message.
::utils::UUID IdMessage(int n);

// Identifier n as a text-format message value: { uuid: "..." }.
std::string IdText(int n);

// Stands in Ids for an identifier without bytes.
inline constexpr int kNoBytes = -1;

// The identifiers, in order, as the one list value that a filter binds.
Value Ids(std::initializer_list<int> ns);

}  // namespace kestrun::orm::testing

#endif  // KESTRUN_ORM_TESTING_IDS_H_
