// FieldInfo: descriptions collected per target, with its JSON form, one
// compact object mapping each target to the array of its descriptions.
#ifndef KESTRUN_RPC_ERRFIELDS_ERROR_FIELDS_H_
#define KESTRUN_RPC_ERRFIELDS_ERROR_FIELDS_H_

#include <string>
#include <string_view>

#include "absl/status/status.h"
#include "rpc/errfields/error_fields.pb.h"

namespace kestrun::errfields {

// Appends `description` to the list of `target`, creating the list when needed.
void AddField(toolkit::rpc::FieldInfo& info, std::string_view target, std::string_view description);

// Members in ascending byte order of the targets; a target without
// descriptions holds an empty array.
std::string MarshalJSON(const toolkit::rpc::FieldInfo& info);

// Adds the descriptions of a JSON object of text arrays through AddField, in
// array order, after what `info` holds already; an empty array adds nothing.
// Text that is not such an object is an error and changes nothing.
absl::Status UnmarshalJSON(toolkit::rpc::FieldInfo& info, std::string_view json);

}  // namespace kestrun::errfields

#endif  // KESTRUN_RPC_ERRFIELDS_ERROR_FIELDS_H_
