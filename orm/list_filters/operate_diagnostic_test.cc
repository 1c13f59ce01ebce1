/*
 * Checks the diagnostic list filters against tables of cases. Each case gives a filter in protobuf
 * text form and the conditions, with bound values, that the filter must append in order. Shared
 * constants spell out the conditions that an otherwise empty filter still adds. A second table
 * drives the search field through text forms of an identifier and through text that must fall back
 * to a pattern.
 */
#include "orm/list_filters/operate_diagnostic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "absl/strings/escaping.h"
#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::Condition;
using ::kestrun::orm::TimePoint;
using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::FilterCase;
using ::kestrun::orm::testing::IdLit;
using ::kestrun::orm::testing::Ids;
using std::string;

// The three conditions of an otherwise empty filter, each with 0 in the text.
const Condition kType0{"failure_type = 0", {}};
const Condition kLevel0{"level = 0", {}};
const Condition kModel0{"model = 0", {}};
// A filter that asks for any level and module, so that a case shows only
// the conditions it is about (after "failure_type = 0").
const string kAny = "failure_level: 100 failure_model: 100 ";

// Builds the condition expected when the search is not an identifier: the text wrapped in % at
// both ends and bound once for each of the three columns. Example: "mop" gives "%mop%" three
// times. % and _ in the text are expected as they stand, so "a_b%" gives "%a_b%%".
Condition PatternSearch(const string& text) {
  const string pattern = "%" + text + "%";
  return {"device_name LIKE ? OR event_desc LIKE ? OR CAST(event_id AS CHAR) LIKE ?", {pattern, pattern, pattern}};
}

// The every-field case lists fields in an order of its own, yet the conditions come in the
// function's fixed order: device list, device, type, customer, last event time, range, event
// number, level, module, search, status. CURRENT shows as 1 and RECOVER_STATUS as 2. Event numbers
// 0 and -3 add nothing, because only positive ones filter. A level outside the declared values
// still goes in as its number.
TEST(DiagnosticFilters, DiagEventInfo) {
  ExpectFilterCases<ListDiagEventInfoReq>(
      BeforeListDiagEventInfo,
      {
          {"every field",
           "filter { last_diag_event_time { seconds: 50 } failure_type: CURRENT device_id @1 "
           "query_start_time { seconds: 10 } query_end_time { seconds: 20 nanos: 3 } event_id: 7 "
           "failure_level: 2 failure_model: 5 device_ids { uuids @2 uuids @1 } search: \"mop\" CustomerId @2 "
           "status: RECOVER_STATUS }",
           {{"device_id IN ?", {Ids({2, 1})}},
            {"device_id = " + IdLit(1), {}},
            {"failure_type = 1", {}},
            {"customer_id = " + IdLit(2), {}},
            {"create_time >= ?", {TimePoint{50, 0}}},
            {"occur_time > ? AND occur_time < ?", {TimePoint{10, 0}, TimePoint{20, 3}}},
            {"event_id = 7", {}},
            {"level = 2", {}},
            {"model = 5", {}},
            PatternSearch("mop"),
            {"status = 2", {}}}},
          {"no filter", "", {}},
          // An unset level or module means 0; 100 asks for any.
          {"empty filter", "filter {}", {kType0, kLevel0, kModel0}},
          {"any level and module", "filter { " + kAny + "}", {kType0}},
          {"device list present but empty", "filter { " + kAny + "device_ids {} }", {kType0}},
          {"event number 0", "filter { " + kAny + "event_id: 0 }", {kType0}},
          {"negative event number", "filter { " + kAny + "event_id: -3 }", {kType0}},
          {"start of range alone", "filter { " + kAny + "query_start_time { seconds: 1 } }", {kType0}},
          {"end of range alone", "filter { " + kAny + "query_end_time { seconds: 1 } }", {kType0}},
          {"last event time alone is inclusive",
           "filter { " + kAny + "last_diag_event_time { seconds: 9 } }",
           {kType0, {"create_time >= ?", {TimePoint{9, 0}}}}},
          {"undeclared level number", "filter { failure_level: 42 failure_model: 100 }", {kType0, {"level = 42", {}}}},
      });
}

// One row of the search table. The search text serves both as the case name and as the filter's
// search value.
struct SearchCase {
  const char* search;
  // The literal of the identifier searched for; empty for the pattern branch.
  const char* literal;
};

// Identifier text forms search the device; anything else is a pattern.
constexpr SearchCase kSearchCases[] = {
    {"4142434a-4546-4748-494a-4b4c4d4e4f50", "0x4142434A45464748494A4B4C4D4E4F50"},
    {"4142434A-4546-4748-494A-4B4C4D4E4F50", "0x4142434A45464748494A4B4C4D4E4F50"},
    {"{4142434a-4546-4748-494a-4b4c4d4e4f50}", "0x4142434A45464748494A4B4C4D4E4F50"},
    {"(4142434a-4546-4748-494a-4b4c4d4e4f50)", "0x4142434A45464748494A4B4C4D4E4F50"},
    {"urn:uuid:4142434a-4546-4748-494a-4b4c4d4e4f50", "0x4142434A45464748494A4B4C4D4E4F50"},
    {"URN:UUID:4142434a-4546-4748-494a-4b4c4d4e4f50", "0x4142434A45464748494A4B4C4D4E4F50"},
    {"4142434a45464748494a4b4c4d4e4f50", "0x4142434A45464748494A4B4C4D4E4F50"},
    {"abc", ""},
    {"4142434g-4546-4748-494a-4b4c4d4e4f50", ""},   // not hexadecimal
    {"4142434a4-546-4748-494a-4b4c4d4e4f50", ""},   // separator misplaced
    {"4142434a-4546-4748-494a-4b4c4d4e4f5", ""},    // 35 characters
    {"4142434a-4546-4748-494a-4b4c4d4e4f500", ""},  // 37 characters
    {"4142434a45464748494a4b4c4d4e4f5", ""},        // 31 digits
    {"urn:uuix:4142434a-4546-4748-494a-4b4c4d4e4f50", ""},
    {"' OR 1=1 -- 4142434a45464748494a4b4c4d4e4f", ""},
    {"a_b%", ""},
};

// Each row becomes a case named by its search text. CEscape keeps quotes and backslashes in that
// text from breaking the filter's text form. A row with an empty literal expects the pattern
// condition; any other row expects equality on device_id with the literal. Both kinds follow the
// type condition.
TEST(DiagnosticFilters, SearchTakesIdentifierOrPattern) {
  std::vector<FilterCase> cases;
  for (const SearchCase& c : kSearchCases) {
    const Condition want =
        string(c.literal).empty() ? PatternSearch(c.search) : Condition{string("device_id = ") + c.literal, {}};
    cases.push_back({c.search, "filter { " + kAny + "search: \"" + absl::CEscape(c.search) + "\" }", {kType0, want}});
  }
  ExpectFilterCases<ListDiagEventInfoReq>(BeforeListDiagEventInfo, cases);
}

// The type condition is added whenever a filter is present, 0 when unset, and it comes after the
// device condition.
TEST(DiagnosticFilters, LastDiagEventTime) {
  ExpectFilterCases<ListLastDiagEventTimeReq>(BeforeListLastDiagEventTime,
                                              {
                                                  {"every field",
                                                   "filter { device_id @1 failure_type: CURRENT limit: 5 }",
                                                   {{"device_id = " + IdLit(1), {}}, {"type = 1", {}}}},
                                                  {"no filter", "", {}},
                                                  {"empty filter", "filter {}", {{"type = 0", {}}}},
                                                  // `limit` neither filters nor limits.
                                                  {"limit alone", "filter { limit: 5 }", {{"type = 0", {}}}},
                                              });
}

}  // namespace
}  // namespace manage_task_map
