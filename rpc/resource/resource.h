// The resource identifier: application name, resource type and resource id,
// with the text form "application/type/id" (empty parts left out) and a JSON
// form that is that text as a JSON string.
#ifndef KESTRUN_RPC_RESOURCE_RESOURCE_H_
#define KESTRUN_RPC_RESOURCE_RESOURCE_H_

#include <string>
#include <string_view>
#include <tuple>

#include "resource.pb.h"

namespace kestrun::resource {

// Trims white space around each part and joins the parts that are then not
// empty with "/", in the order application, type, id.
std::string BuildString(std::string_view application_name, std::string_view resource_type,
                        std::string_view resource_id);

// Strips every leading and trailing "/" and splits at "/" into at most three
// parts (the last keeps any further "/"): one part is the id, two are type
// and id, three are application, type and id. Returns {application, type, id}.
std::tuple<std::string, std::string, std::string> ParseString(std::string_view text);

// BuildString of the identifier's three fields.
std::string MarshalText(const toolkit::rpc::Identifier& id);

// The text form as a JSON string; the empty identifier is the JSON string
// "null".
std::string MarshalJSON(const toolkit::rpc::Identifier& id);

// Replaces the three fields from the JSON form. A JSON string is unescaped;
// any other text has its leading and trailing quotation marks removed. The
// text null (and so the JSON null) is the empty identifier; any other text
// goes through ParseString. Never fails.
void UnmarshalJSON(toolkit::rpc::Identifier& id, std::string_view json);

}  // namespace kestrun::resource

#endif  // KESTRUN_RPC_RESOURCE_RESOURCE_H_
