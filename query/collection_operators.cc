/*
 * Implements the text forms, the field-selection tree and the paging helpers declared in the
 * header. A FieldSelection is a tree of Field messages: the top-level map `fields` and each
 * field's `subs` map are keyed by one path element. Add, Delete and Get split a path with
 * SplitPath and walk these maps, and AllFieldStrings rebuilds leaf paths from the fields' names
 * rather than their keys. The paging helpers only compare pagination values with the header's
 * sentinel constants.
 */
#include "query/collection_operators.h"

#include <utility>

namespace kestrun::query {
namespace {

using toolkit::api::Field;
using toolkit::api::FieldSelection;

// Splits at each occurrence of the whole delimiter. "a::b" by "::" gives {"a", "b"}, "." by "."
// gives {"", ""}, and a path without the delimiter comes back as its single element.
std::vector<std::string_view> SplitPath(std::string_view path, std::string_view delimiter) {
  if (delimiter.empty()) delimiter = kDefaultDelimiter;
  std::vector<std::string_view> elements;
  size_t start = 0;
  while (true) {
    const size_t at = path.find(delimiter, start);
    if (at == std::string_view::npos) {
      elements.push_back(path.substr(start));
      return elements;
    }
    elements.push_back(path.substr(start, at - start));
    // Skipping the delimiter's full length keeps a multi-character delimiter out of the next
    // element.
    start = at + delimiter.size();
  }
}

// Walks the path up to its last element: returns the field whose `subs` hold
// that element, or nullptr when the top-level map holds it. `found` is false
// when the walk leaves the tree before.
const Field* FindParent(const FieldSelection& selection, const std::vector<std::string_view>& elements,
                        bool& found) {
  const Field* parent = nullptr;
  found = false;
  // The last element is never looked up here. For {"a","b","c"} the loop finds "a" in the top map
  // and "b" in a's subs, then returns b. For a single element the loop runs zero times and returns
  // nullptr with found set.
  for (size_t i = 0; i + 1 < elements.size(); ++i) {
    const auto& map = parent != nullptr ? parent->subs() : selection.fields();
    auto it = map.find(std::string(elements[i]));
    if (it == map.end()) return nullptr;
    parent = &it->second;
  }
  found = true;
  return parent;
}

}  // namespace

std::string ToText(const toolkit::api::SortCriteria& criteria) {
  const auto* value = toolkit::api::SortCriteria::Order_descriptor()->FindValueByNumber(criteria.order());
  // An order number without an enum name, such as 7, is printed in decimal, giving "x 7".
  return criteria.tag() + " " + (value != nullptr ? value->name() : std::to_string(criteria.order()));
}

std::string ToText(const toolkit::api::Sorting& sorting) {
  std::string out;
  for (int i = 0; i < sorting.criterias_size(); ++i) {
    if (i > 0) out += ", ";
    out += ToText(sorting.criterias(i));
  }
  return out;
}

std::string ToText(const FieldSelection& selection) {
  std::string out;
  bool first = true;
  for (const std::string& path : AllFieldStrings(selection)) {
    if (!first) out += ",";
    first = false;
    out += path;
  }
  return out;
}

std::string ToText(const toolkit::api::Searching& searching) { return searching.query(); }

bool IsAsc(const toolkit::api::SortCriteria& criteria) {
  return criteria.order() == toolkit::api::SortCriteria::ASC;
}

bool IsDesc(const toolkit::api::SortCriteria& criteria) {
  return criteria.order() == toolkit::api::SortCriteria::DESC;
}

void Add(FieldSelection& selection, std::string_view path, std::string_view delimiter) {
  if (path.empty()) return;
  auto* map = selection.mutable_fields();
  // Each element moves one level down, so the map searched for an element is the subs of the field
  // found or created for the element before it.
  for (std::string_view element : SplitPath(path, delimiter)) {
    std::string name(element);
    auto it = map->find(name);
    if (it == map->end()) {
      it = map->insert({name, Field()}).first;
      // Key and name both start as the element; the name is moved only after insert has copied the
      // key.
      it->second.set_name(std::move(name));
    }
    map = it->second.mutable_subs();
  }
}

bool Delete(FieldSelection& selection, std::string_view path, std::string_view delimiter) {
  if (path.empty()) return false;
  const std::vector<std::string_view> elements = SplitPath(path, delimiter);
  bool found = false;
  const Field* parent = FindParent(selection, elements, found);
  if (!found) return false;
  // `parent` lies inside `selection`, which is ours to change.
  auto* map = parent != nullptr ? const_cast<Field*>(parent)->mutable_subs() : selection.mutable_fields();
  // Erasing the entry destroys the field with its whole subtree; the parent's map stays, even when
  // it is left empty.
  return map->erase(std::string(elements.back())) > 0;
}

const Field* Get(const FieldSelection& selection, std::string_view path, std::string_view delimiter) {
  if (path.empty()) return nullptr;
  const std::vector<std::string_view> elements = SplitPath(path, delimiter);
  bool found = false;
  const Field* parent = FindParent(selection, elements, found);
  if (!found) return nullptr;
  const auto& map = parent != nullptr ? parent->subs() : selection.fields();
  auto it = map.find(std::string(elements.back()));
  return it == map.end() ? nullptr : &it->second;
}

Field* Get(FieldSelection& selection, std::string_view path, std::string_view delimiter) {
  return const_cast<Field*>(Get(static_cast<const FieldSelection&>(selection), path, delimiter));
}

std::vector<std::string> AllFieldStrings(const FieldSelection& selection) {
  std::vector<std::string> paths;
  // Explicit stack: a selection may nest deeper than the call stack allows.
  std::vector<std::pair<const Field*, std::string>> pending;
  for (const auto& [key, field] : selection.fields()) pending.emplace_back(&field, std::string());
  while (!pending.empty()) {
    // The pair is moved out before pop_back and before new entries are pushed, because pushing may
    // reallocate the vector and leave a reference into it dangling.
    auto [field, prefix] = std::move(pending.back());
    pending.pop_back();
    // A field with empty subs counts as a leaf, and this includes a parent whose children were all
    // deleted.
    if (field->subs().empty()) {
      paths.push_back(prefix + field->name());
      continue;
    }
    const std::string sub_prefix = prefix + field->name() + ".";
    for (const auto& [key, sub] : field->subs()) pending.emplace_back(&sub, sub_prefix);
  }
  return paths;
}

bool FirstPage(const toolkit::api::Pagination* pagination) {
  if (pagination == nullptr) return true;
  // Offset 0 counts as the first page whatever the token, and the last-page token counts whatever
  // the offset.
  return pagination->page_token() == kPageInfoLastToken || pagination->offset() == 0;
}

int32_t DefaultLimit(const toolkit::api::Pagination* pagination, std::optional<int32_t> default_limit) {
  // Any non-zero limit wins, including a negative one; a default of 0 or below is passed over in
  // favour of kDefaultPageLimit.
  if (pagination != nullptr && pagination->limit() != 0) return pagination->limit();
  if (default_limit.has_value() && *default_limit > 0) return *default_limit;
  return kDefaultPageLimit;
}

void SetLastToken(toolkit::api::PageInfo& info) { info.set_page_token(std::string(kPageInfoLastToken)); }

void SetLastOffset(toolkit::api::PageInfo& info) { info.set_offset(kPageInfoLastOffset); }

bool NoMore(const toolkit::api::PageInfo* info) {
  if (info == nullptr) return false;
  // Either mark is enough on its own; a default PageInfo carries neither.
  return info->offset() == kPageInfoLastOffset || info->page_token() == kPageInfoLastToken;
}

}  // namespace kestrun::query
