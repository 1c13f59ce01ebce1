/*
 * Table-driven checks of node-name validation, namespace normalization and service-name expansion.
 * Each table row pairs an input with either the expected result or a phrase that the error message
 * must contain. Each failure must carry its kind's message prefix, and node-name and service-name
 * failures must also be kInvalidArgument.
 */
#include "ros/rcl/names.h"

#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace kestrun::ros {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Letters, digits after the first character and underscores pass. An empty name, a leading digit,
// and any '-', '/', '~' or space are refused.
TEST(NodeName, Validation) {
  struct Case {
    const char* name;
    const char* problem;  // null: valid
  };
  const Case cases[] = {
      {"kestrun", nullptr},
      {"_private", nullptr},
      {"node_2", nullptr},
      {"N", nullptr},
      {"", "must not be empty"},
      {"2node", "must not start with a digit"},
      {"my-node", "must not contain '-'"},
      {"a/b", "must not contain '/'"},
      {"~", "must not contain '~'"},
      {"with space", "must not contain ' '"},
  };
  for (const Case& c : cases) {
    // Labels any failed expectation with the input name, because all cases share one loop body.
    SCOPED_TRACE(c.name);
    const absl::Status st = ValidateNodeName(c.name);
    if (c.problem == nullptr) {
      EXPECT_TRUE(st.ok()) << st;
    } else {
      ASSERT_FALSE(st.ok());
      EXPECT_EQ(st.code(), absl::StatusCode::kInvalidArgument);
      // The prefix says which kind of name failed. The substring check below then pins down which
      // rule rejected it.
      EXPECT_THAT(std::string(st.message()), StartsWith("invalid node name: "));
      EXPECT_THAT(std::string(st.message()), HasSubstr(c.problem));
    }
  }
}

// Normalization accepts "" as "/" and prefixes a relative namespace, so "robot" becomes "/robot".
// A trailing '/' is refused for every namespace except the root, so "//" fails with the
// trailing-slash message rather than the repeated-slash one.
TEST(NodeNamespace, NormalizedAndValidated) {
  struct Case {
    const char* ns;
    const char* want;     // null: invalid
    const char* problem;
  };
  const Case cases[] = {
      {"/", "/", nullptr},
      {"", "/", nullptr},
      {"/robot", "/robot", nullptr},
      {"/robot/arm_1", "/robot/arm_1", nullptr},
      {"robot", "/robot", nullptr},
      {"/robot/", nullptr, "must not end with '/'"},
      {"//", nullptr, "must not end with '/'"},
      {"/a//b", nullptr, "repeated '/'"},
      {"/1robot", nullptr, "must not start with a digit"},
      {"/robot/2", nullptr, "must not start with a digit"},
      {"/~", nullptr, "'~'"},
      {"/{ns}", nullptr, "substitutions"},
      {"/ro bot", nullptr, "' '"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ns);
    auto got = NormalizeNamespace(c.ns);
    if (c.want != nullptr) {
      ASSERT_TRUE(got.ok()) << got.status();
      EXPECT_EQ(*got, c.want);
    } else {
      ASSERT_FALSE(got.ok());
      // Unlike the other two tests, this one does not check the status code, only the message.
      EXPECT_THAT(std::string(got.status().message()), StartsWith("invalid node namespace: "));
      EXPECT_THAT(std::string(got.status().message()), HasSubstr(c.problem));
    }
  }
}

// A relative name is joined to the node namespace and an absolute name is kept as it is. A "~"
// expands to the namespace plus the node name "kestrun". For example, "~/x" in "/robot" gives
// "/robot/kestrun/x", while "~/x" in "/" gives "/kestrun/x", with no doubled slash.
TEST(ServiceName, ExpandedAndValidated) {
  struct Case {
    const char* name;
    const char* node_namespace;
    const char* want;  // null: invalid
    const char* problem;
  };
  const Case cases[] = {
      {"cloud_infer", "/", "/cloud_infer", nullptr},
      {"/cloud_infer", "/", "/cloud_infer", nullptr},
      {"cloud_infer", "/robot", "/robot/cloud_infer", nullptr},
      {"/cloud_infer", "/robot", "/cloud_infer", nullptr},
      {"a/b_2", "/robot", "/robot/a/b_2", nullptr},
      {"~", "/", "/kestrun", nullptr},
      {"~/x", "/", "/kestrun/x", nullptr},
      {"~/x", "/robot", "/robot/kestrun/x", nullptr},
      {"_x", "/", "/_x", nullptr},
      {"", "/", nullptr, "must not be empty"},
      {"/", "/", nullptr, "must not end with '/'"},
      {"x/", "/", nullptr, "must not end with '/'"},
      {"a//b", "/", nullptr, "repeated '/'"},
      {"9lives", "/", nullptr, "must not start with a digit"},
      {"/a/9", "/", nullptr, "must not start with a digit"},
      {"a~", "/", nullptr, "'~' is allowed only at the start"},
      {"~x", "/", nullptr, "'~' must be followed by '/'"},
      {"~/", "/", nullptr, "must not end with '/'"},
      {"a-b", "/", nullptr, "must not contain '-'"},
      {"a b", "/", nullptr, "must not contain ' '"},
      {"a.b", "/", nullptr, "must not contain '.'"},
      {"{node}/x", "/", nullptr, "substitutions are not supported"},
  };
  for (const Case& c : cases) {
    // The same name appears under different namespaces, so the trace names both.
    SCOPED_TRACE(std::string(c.name) + " in " + c.node_namespace);
    // Every case uses the same node name, which is what "~" expands to in the expected results.
    auto got = ExpandServiceName(c.name, "kestrun", c.node_namespace);
    if (c.want != nullptr) {
      ASSERT_TRUE(got.ok()) << got.status();
      EXPECT_EQ(*got, c.want);
    } else {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.status().code(), absl::StatusCode::kInvalidArgument);
      EXPECT_THAT(std::string(got.status().message()), StartsWith("invalid service name: "));
      EXPECT_THAT(std::string(got.status().message()), HasSubstr(c.problem));
    }
  }
}

}  // namespace
}  // namespace kestrun::ros
