/*
 * Tests that TempDir lands under $TMPDIR and is removed with nested content, and that
 * StderrCapture collects writes to descriptor 2, nests, and restores it.
 */
#include "robot_libs/base/testing/temp_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "robot_libs/base/file.h"

namespace kestrun::base::testing {
namespace {

namespace fs = std::filesystem;

// Writes `text` to file descriptor 2 past the stdio buffer.
void WriteStderr(std::string_view text) {
  // A short or failed write fails the test; ASSERT here returns only from this helper.
  ASSERT_EQ(::write(STDERR_FILENO, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(TempDir, IsMadeUnderTmpdirAndRemovedWithItsContent) {
  // Made before TMPDIR changes, so it lies under the real temp root.
  const TempDir root;  // stands in for $TMPDIR
  const char* old = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ASSERT_EQ(::setenv("TMPDIR", root.path().c_str(), 1), 0);
  std::string dir_path;
  {
    const TempDir dir;
    dir_path = dir.path();
    EXPECT_EQ(fs::path(dir_path).parent_path(), fs::path(root.path()));
    // The explicit length 3 keeps the NUL byte, checking that WriteFile writes binary content
    // whole.
    const std::string file = dir.WriteFile("a.txt", std::string("x\0y", 3));
    EXPECT_EQ(file, dir_path + "/a.txt");
    EXPECT_EQ(ReadWholeFile(file).value_or(""), std::string("x\0y", 3));
    // A nonempty subfolder makes removal recurse.
    fs::create_directory(dir_path + "/sub");
    dir.WriteFile("sub/b.txt", "b");
  }
  // Checked after the scope closes, when the destructor has run.
  EXPECT_FALSE(fs::exists(dir_path));
  if (saved.has_value()) {
    ::setenv("TMPDIR", saved->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

TEST(StderrCapture, ReturnsWhatWasWrittenToDescriptorTwoAndRestoresIt) {
  std::string outer;
  {
    StderrCapture capture;
    // stdio's stderr is unbuffered, so this reaches descriptor 2 at once and lands in the capture.
    std::fputs("unbuffered\n", stderr);
    WriteStderr("raw\n");
    {
      // A capture inside another one takes the writes until it finishes.
      StderrCapture inner;
      WriteStderr("inner\n");
      // After this descriptor 2 points back at the outer capture's file, so "after" goes there.
      EXPECT_EQ(inner.Finish(), "inner\n");
    }
    WriteStderr("after\n");
    outer = capture.Finish();
    EXPECT_EQ(capture.Finish(), "");  // a second Finish has nothing more
  }
  // The outer text lacks "inner\n", which the inner capture took.
  EXPECT_EQ(outer, "unbuffered\nraw\nafter\n");
}

}  // namespace
}  // namespace kestrun::base::testing
