/*
 * Checks that the compartment data filter refuses a missing id list as well as an empty one with
 * the message "ids is empty", unlike the kMatchNone filters. Otherwise it appends the id list and
 * then the ensure_delete condition.
 */
#include "orm/list_filters/operate_compartment.h"

#include <gtest/gtest.h>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::Ids;

TEST(CompartmentFilters, CompartmentData) {
  // A refused case carries the expected error text as its fourth field, with no conditions.
  ExpectFilterCases<ListCompartmentDataReq>(BeforeListCompartmentData,
                                            {
                                                {"no filter lists confirmed deletions too", "", {}},
                                                {"ids absent", "filter {}", {}, "ids is empty"},
                                                {"ids empty", "filter { ids {} }", {}, "ids is empty"},
                                                {"ids, then confirmed deletions left out",
                                                 "filter { ids { uuids @1 uuids @2 } }",
                                                 {{"id IN ?", {Ids({1, 2})}}, {"ensure_delete = ?", {false}}}},
                                            });
}

}  // namespace
}  // namespace manage_task_map
