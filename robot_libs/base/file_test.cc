/*
 * Checks the message and code FileError builds for four error numbers. It also checks that
 * ReadWholeFile returns every byte of a file and reports a missing path at "open" and a directory
 * at "read".
 */
#include "robot_libs/base/file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "robot_libs/base/testing/temp_files.h"

namespace kestrun::base {
namespace {

TEST(FileError, NamesTheOperationAndPathAndMapsTheErrorNumber) {
  struct Case {
    int err;
    absl::StatusCode code;
    const char* text;
  };
  const Case cases[] = {
      {ENOENT, absl::StatusCode::kNotFound, "open /x: no such file or directory"},
      {EACCES, absl::StatusCode::kPermissionDenied, "open /x: permission denied"},
      {EPERM, absl::StatusCode::kPermissionDenied, "open /x: operation not permitted"},
      {EISDIR, absl::StatusCode::kFailedPrecondition, "open /x: is a directory"},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE labels any failure with the expected text of the failing case.
    SCOPED_TRACE(c.text);
    const absl::Status st = FileError("open", "/x", c.err);
    EXPECT_EQ(st.code(), c.code);
    EXPECT_EQ(st.message(), c.text);
  }
}

TEST(ReadWholeFile, ReadsEveryByteOrSaysWhichStepFailed) {
  const testing::TempDir temp;
  const std::string& dir = temp.path();
  // Larger than one read, with zero bytes inside.
  std::string content(200000, 'x');
  content[7] = '\0';
  const std::string path = temp.WriteFile("data", content);

  absl::StatusOr<std::string> got = ReadWholeFile(path);
  ASSERT_TRUE(got.ok()) << got.status();
  // Comparing std::string compares lengths too. A read that stopped at the zero byte at index 7,
  // or after the first 65536-byte chunk, would fail here; 200000 bytes take three full reads and
  // one of 3392.
  EXPECT_EQ(*got, content);

  // Whole statuses are compared, so both the code and the exact message must match what FileError
  // gives.
  EXPECT_EQ(ReadWholeFile(dir + "/absent").status(), FileError("open", dir + "/absent", ENOENT));
  EXPECT_EQ(ReadWholeFile(dir).status(), FileError("read", dir, EISDIR));
}

}  // namespace
}  // namespace kestrun::base
