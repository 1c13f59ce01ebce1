// Temporary folders and files for tests, and capture of standard error into
// one. They lie under $TMPDIR when it is set and not empty, else under /tmp.
#ifndef KESTRUN_ROBOT_LIBS_BASE_TESTING_TEMP_FILES_H_
#define KESTRUN_ROBOT_LIBS_BASE_TESTING_TEMP_FILES_H_

#include <string>

namespace kestrun::base::testing {

// A new empty file named "<prefix>" and six random characters, open for
// reading and writing and closed on exec. Returns its descriptor, which the
// caller closes, and sets `path`. Throws std::system_error when none can be
// made, as the other helpers here do.
int NewTempFile(const std::string& prefix, std::string& path);

// A fresh folder, removed with its content.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `content` to path()/name and returns the file's path.
  std::string WriteFile(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

// Redirects file descriptor 2 into a temporary file until Finish().
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Restores standard error and returns what was written meanwhile.
  std::string Finish();

 private:
  int saved_fd_ = -1;
  std::string path_;
};

}  // namespace kestrun::base::testing

#endif  // KESTRUN_ROBOT_LIBS_BASE_TESTING_TEMP_FILES_H_
