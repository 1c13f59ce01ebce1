#include "robot_libs/base/file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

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
    SCOPED_TRACE(c.text);
    const absl::Status st = FileError("open", "/x", c.err);
    EXPECT_EQ(st.code(), c.code);
    EXPECT_EQ(st.message(), c.text);
  }
}

TEST(ReadWholeFile, ReadsEveryByteOrSaysWhichStepFailed) {
  char dir_template[] = "/tmp/kestrun-file-test-XXXXXX";
  const std::string dir = ::mkdtemp(dir_template);
  const std::string path = dir + "/data";
  // Larger than one read, with zero bytes inside.
  std::string content(200000, 'x');
  content[7] = '\0';
  std::ofstream(path, std::ios::binary) << content;

  absl::StatusOr<std::string> got = ReadWholeFile(path);
  ASSERT_TRUE(got.ok()) << got.status();
  EXPECT_EQ(*got, content);

  EXPECT_EQ(ReadWholeFile(dir + "/absent").status(), FileError("open", dir + "/absent", ENOENT));
  EXPECT_EQ(ReadWholeFile(dir).status(), FileError("read", dir, EISDIR));

  ::unlink(path.c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace kestrun::base
