#include "robot_libs/log/log_capture.h"

#include <memory>
#include <mutex>

namespace kestrun::log::testing {
namespace {

// Hooks cannot be removed from the logger, so one hook is installed for the
// life of the process and records only while a capture is active.
class RecordingHook : public Hook {
 public:
  std::vector<Level> Levels() const override { return AllLevels(); }
  absl::Status Fire(const Entry& entry) override {
    std::lock_guard<std::mutex> lock(mu);
    if (active) entries.push_back({entry.level, entry.message});
    return absl::OkStatus();
  }

  std::mutex mu;
  bool active = false;
  std::vector<CapturedEntry> entries;
};

RecordingHook& Hook() {
  static RecordingHook* hook = [] {
    auto shared = std::make_shared<RecordingHook>();
    GetLogger().AddHook(shared);
    return shared.get();  // the shared logger keeps it for the life of the process
  }();
  return *hook;
}

}  // namespace

LogCapture::LogCapture() {
  RecordingHook& hook = Hook();
  std::lock_guard<std::mutex> lock(hook.mu);
  hook.entries.clear();
  hook.active = true;
}

LogCapture::~LogCapture() {
  RecordingHook& hook = Hook();
  std::lock_guard<std::mutex> lock(hook.mu);
  hook.active = false;
  hook.entries.clear();
}

std::vector<CapturedEntry> LogCapture::entries() const {
  RecordingHook& hook = Hook();
  std::lock_guard<std::mutex> lock(hook.mu);
  return hook.entries;
}

std::vector<std::string> LogCapture::messages(Level level) const {
  std::vector<std::string> out;
  for (const CapturedEntry& e : entries()) {
    if (e.level == level) out.push_back(e.message);
  }
  return out;
}

bool LogCapture::Contains(Level level, const std::string& text) const {
  for (const CapturedEntry& e : entries()) {
    if (e.level == level && e.message.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace kestrun::log::testing
