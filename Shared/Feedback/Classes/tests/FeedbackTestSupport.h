/*
 * Supplies the guards and fakes that the feedback tests share. The guards for device facts and for
 * the logger replace a process-wide object when constructed and put the previous one back when
 * destroyed, so nested guards must end in reverse order, as local variables do. The fakes record
 * their calls in public vectors for a test to compare, and the file helpers work below a temporary
 * directory that vanishes with its guard.
 */
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Shared/Feedback/Classes/VSHAccessibilityAnnouncer.h"
#include "Shared/Feedback/Classes/VSHFeedback.h"
#include "Shared/Feedback/Classes/VSHToastPresenter.h"
#include "platform/core/Json.h"
#include "platform/system/DeviceFacts.h"
#include "tests/fixtures/FakeDeviceFacts.h"
#include "toolbox/VXTLogger.h"

namespace feedbacktest {

// A fresh directory, removed with everything in it.
class TemporaryDirectory {
 public:
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer of our own
  // rather than a literal. It also creates the directory, open to this user only.
  TemporaryDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "feedback-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~TemporaryDirectory() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  // A copy would remove the directory while the other object still uses it.
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Lists the top level only, sorted because directory order is unspecified and tests compare
  // whole lists.
  std::vector<std::string> fileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// Creates missing parent folders. The temporary stream is closed at the end of its statement, so
// the content can be read as soon as this returns.
inline void writeFile(const std::filesystem::path& path, const std::string& contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

// A bundle directory with the information dictionary of a known app.
inline platform::Bundle makeAppBundle(const std::filesystem::path& directory) {
  const platform::Json info = {{"CFBundleIdentifier", "com.example.Probe"},
                               {"CFBundleName", "Probe"},
                               {"CFBundleDisplayName", "Probe Display"},
                               {"CFBundleVersion", "2.5.1"},
                               {"CFBundleExecutable", "probe"}};
  // Written before the bundle is made, so that the bundle finds it whether it reads at once or
  // later.
  writeFile(directory / "Info.json", info.dump());
  return platform::Bundle(directory);
}

// The facts of a known device, installed for the guard's lifetime.
class ScopedDeviceFacts {
 public:
  ScopedDeviceFacts() : facts_(std::make_shared<kbtest::FakeDeviceFacts>()) {
    facts_->modelValue = "Probe Board";
    facts_->machineValue = "aarch64";
    facts_->systemNameValue = "Probe OS";
    facts_->systemVersionValue = "6.1.3";
    facts_->batteryValue = {0.5f, platform::BatteryState::kCharging};
    // The previous facts must be fetched before the next line replaces them, or the destructor
    // would reinstall the fake.
    previous_ = platform::DeviceFacts::shared();
    platform::DeviceFacts::setShared(facts_);
  }
  ~ScopedDeviceFacts() { platform::DeviceFacts::setShared(previous_); }
  // Gives access to the installed object itself, so a test can change a fact after the guard was
  // made.
  kbtest::FakeDeviceFacts& operator*() const { return *facts_; }
  kbtest::FakeDeviceFacts* operator->() const { return facts_.get(); }

 private:
  std::shared_ptr<kbtest::FakeDeviceFacts> facts_;
  std::shared_ptr<platform::DeviceFacts> previous_;
};

// Installs a feedback service as the shared one for the guard's lifetime.
class ScopedSharedFeedback {
 public:
  // The member takes its copy before the body moves the parameter into the shared slot, since
  // member initialisers run first.
  explicit ScopedSharedFeedback(std::shared_ptr<VSHFeedback> feedback) : feedback_(feedback) {
    VSHFeedback::setSharedInstance(std::move(feedback));
  }
  // Sets the shared instance to none rather than to an earlier one, unlike the guards that
  // remember what they replaced.
  ~ScopedSharedFeedback() { VSHFeedback::setSharedInstance(nullptr); }
  const std::shared_ptr<VSHFeedback>& operator->() const { return feedback_; }
  const std::shared_ptr<VSHFeedback>& get() const { return feedback_; }

 private:
  std::shared_ptr<VSHFeedback> feedback_;
};

struct Toast {
  std::string message;
  double seconds = 0;
};

// Shows nothing and keeps the calls in order, so a test can check both the text and the time of a
// toast.
class FakeToastPresenter : public VSHToastPresenter {
 public:
  std::vector<Toast> toasts;
  void showToast(const std::string& message, double seconds) override {
    toasts.push_back({message, seconds});
  }
};

class FakeAnnouncer : public VSHAccessibilityAnnouncer {
 public:
  std::vector<std::string> announcements;
  void announce(const std::string& text) override { announcements.push_back(text); }
};

// Keeps the lines logged through the shared logger for the guard's lifetime.
class ScopedLogCapture {
 public:
  // lines_ has its initialiser at its declaration, so it exists by the time the body hands it to
  // the new logger as the writer.
  ScopedLogCapture() : previous_(VXTLogger::sharedLogger()) {
    VXTLogger::setSharedLogger(VXTLogger::loggerWithWriter(lines_, nullptr, nullptr));
  }
  ~ScopedLogCapture() { VXTLogger::setSharedLogger(previous_); }
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

  // True when the text lies within a single logged message; a text spread over two messages is not
  // found.
  bool contains(const std::string& text) const { return lines_->contains(text); }

 private:
  class Lines : public VXTLogWriter {
   public:
    void logMessage(const std::string& message, VXTLoggerLevel) override {
      // The lock lets other threads log while the test thread searches the lines.
      const std::lock_guard lock(mutex_);
      lines_.push_back(message);
    }
    bool contains(const std::string& text) const {
      const std::lock_guard lock(mutex_);
      for (const auto& line : lines_)
        if (line.find(text) != std::string::npos) return true;
      return false;
    }

   private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
  };

  // Shared with the logger, so the lines stay alive for as long as a logger still writes to them.
  std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
  std::shared_ptr<VXTLogger> previous_;
};

}  // namespace feedbacktest
