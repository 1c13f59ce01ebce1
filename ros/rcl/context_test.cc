/*
 * Checks DomainIdFromEnv on unset, empty, signed, spaced, hex and mixed text, all of which give 0.
 * It also checks leading zeros and values past 255, including one far beyond the size_t range,
 * which clamp to 255.
 */
#include "ros/rcl/context.h"

#include <gtest/gtest.h>

namespace kestrun::ros {
namespace {

struct DomainCase {
  const char* env;
  size_t want;
};

TEST(DomainIdFromEnv, ParsesEnvironmentText) {
  constexpr DomainCase kCases[] = {{nullptr, 0}, {"", 0},    {"abc", 0},  {"-1", 0},  {"+5", 0},
                                   {" 5", 0},    {"5 ", 0},  {"0x10", 0}, {"42", 42}, {"300", 255},
                                   {"007", 7},   {"255", 255}, {"256", 255},
                                   {"99999999999999999999999", 255}, {"3a", 0}, {"999x", 0}};
  for (const DomainCase& c : kCases) {
    SCOPED_TRACE(c.env ? c.env : "(unset)");
    EXPECT_EQ(DomainIdFromEnv(c.env), c.want);
  }
}

}  // namespace
}  // namespace kestrun::ros
