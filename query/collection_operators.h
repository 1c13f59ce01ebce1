// Operations on the collection-query arguments: text forms of sorting, field
// selection and search, the field-selection tree, and paging.
#ifndef KESTRUN_QUERY_COLLECTION_OPERATORS_H_
#define KESTRUN_QUERY_COLLECTION_OPERATORS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/collection_operators.pb.h"

namespace kestrun::query {

// The page token that marks the last page.
inline constexpr std::string_view kPageInfoLastToken = "null";
// The offset that marks the last page (2^30).
inline constexpr int32_t kPageInfoLastOffset = 1 << 30;
// The page limit when a request gives none.
inline constexpr int32_t kDefaultPageLimit = 1000;
// What separates the elements of a field path unless told otherwise.
inline constexpr std::string_view kDefaultDelimiter = ".";

// "tag ORDER", the order by its name ("ASC", "DESC") or, when it has none, in decimal.
std::string ToText(const toolkit::api::SortCriteria& criteria);
// The criteria in order, joined with ", ".
std::string ToText(const toolkit::api::Sorting& sorting);
// AllFieldStrings joined with ",".
std::string ToText(const toolkit::api::FieldSelection& selection);
// The query text.
std::string ToText(const toolkit::api::Searching& searching);

bool IsAsc(const toolkit::api::SortCriteria& criteria);
bool IsDesc(const toolkit::api::SortCriteria& criteria);

// Field paths are split at every occurrence of `delimiter` (an empty
// delimiter means kDefaultDelimiter); empty elements stay elements, so "a..b"
// names a, then "", then b.

// Adds the path to the tree, creating the fields it lacks; existing fields
// are kept as they are. An empty path does nothing.
void Add(toolkit::api::FieldSelection& selection, std::string_view path,
         std::string_view delimiter = kDefaultDelimiter);
// Removes the field at the path with its whole subtree; true when it was
// there. Maps emptied by the removal stay in place.
bool Delete(toolkit::api::FieldSelection& selection, std::string_view path,
            std::string_view delimiter = kDefaultDelimiter);
// The field at the path, or nullptr (also for an empty path).
const toolkit::api::Field* Get(const toolkit::api::FieldSelection& selection, std::string_view path,
                               std::string_view delimiter = kDefaultDelimiter);
toolkit::api::Field* Get(toolkit::api::FieldSelection& selection, std::string_view path,
                         std::string_view delimiter = kDefaultDelimiter);
// Every leaf path, built from the fields' names and joined with ".". The
// order follows the maps' iteration order and is not fixed.
std::vector<std::string> AllFieldStrings(const toolkit::api::FieldSelection& selection);

// True on the first page: the token is kPageInfoLastToken or the offset is
// 0. An absent pagination is the first page.
bool FirstPage(const toolkit::api::Pagination* pagination);
// The limit when it is not 0 (negative limits included), else
// `default_limit` when given and above 0, else kDefaultPageLimit.
int32_t DefaultLimit(const toolkit::api::Pagination* pagination,
                     std::optional<int32_t> default_limit = std::nullopt);

void SetLastToken(toolkit::api::PageInfo& info);
void SetLastOffset(toolkit::api::PageInfo& info);
// True when the page information marks the last page by its offset or its
// token. Absent page information is not the last page.
bool NoMore(const toolkit::api::PageInfo* info);

}  // namespace kestrun::query

#endif  // KESTRUN_QUERY_COLLECTION_OPERATORS_H_
