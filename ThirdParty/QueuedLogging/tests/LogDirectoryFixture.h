/*
 * Gives the log file tests a directory of their own, a clock moved by hand and a manager whose
 * callbacks can be inspected. The directory and the clock are undone by destructors, so loggers
 * that use them must be gone before these objects are. The manager passes its file work on to the
 * default one and notes which files were archived or rolled; a test waits on its semaphore before
 * it reads what a timer caused.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ThirdParty/QueuedLogging/QLLogFileInfo.h"
#include "ThirdParty/QueuedLogging/QLLogFileManager.h"
#include "ThirdParty/QueuedLogging/QLLogFileManagerDefault.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/core/FileTimes.h"

namespace logtest {

namespace fs = std::filesystem;

// A fresh directory that goes with everything in it; on a RAM file system without extended
// attributes or birth times when asked (that needs root to mount).
class ScopedDirectory {
 public:
  explicit ScopedDirectory(bool withoutAttributes = false) {
    std::string pattern = (fs::temp_directory_path() / "qllog-XXXXXX").string();
    // mkdtemp() fills in the X's in place. If it fails, path_ stays empty and the destructor
    // removes nothing.
    if (::mkdtemp(pattern.data())) path_ = pattern;
    // A failed mount leaves an ordinary directory behind, so a test that depends on the RAM file
    // system must check mounted().
    if (withoutAttributes && !path_.empty())
      mounted_ = ::mount("none", path_.c_str(), "ramfs", 0, "mode=0700") == 0;
  }
  ~ScopedDirectory() {
    // Unmounting comes first, so that remove_all() can delete the mount point itself. MNT_DETACH
    // succeeds even while a file in it is still open.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    // Takes the error that remove_all() would otherwise throw out of a destructor.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  ScopedDirectory(const ScopedDirectory&) = delete;
  ScopedDirectory& operator=(const ScopedDirectory&) = delete;

  const std::string& path() const { return path_; }
  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

// A manual clock that starts at the real date, so that file dates and ages agree with it.
class ScopedRealDateManualClock {
 public:
  // Both members read the shared clock before the body replaces it, so previous_ holds the clock
  // to put back.
  ScopedRealDateManualClock()
      : clock_(std::make_shared<platform::ManualClock>(platform::Clock::shared()->now())),
        previous_(platform::Clock::shared()) {
    platform::Clock::setShared(clock_);
  }
  ~ScopedRealDateManualClock() { platform::Clock::setShared(previous_); }
  platform::ManualClock* operator->() const { return clock_.get(); }

 private:
  std::shared_ptr<platform::ManualClock> clock_;
  std::shared_ptr<platform::Clock> previous_;
};

// The default manager, with its callbacks recorded.
class RecordingManager : public QLLogFileManager {
 public:
  explicit RecordingManager(const std::string& directory)
      : manager(QLLogFileManagerDefault::create(directory)) {}

  std::string logsDirectory() override { return manager->logsDirectory(); }
  std::vector<std::string> unsortedLogFilePaths() override {
    return manager->unsortedLogFilePaths();
  }
  std::vector<std::string> unsortedLogFileNames() override {
    return manager->unsortedLogFileNames();
  }
  std::vector<std::shared_ptr<QLLogFileInfo>> unsortedLogFileInfos() override {
    return manager->unsortedLogFileInfos();
  }
  std::vector<std::string> sortedLogFilePaths() override { return manager->sortedLogFilePaths(); }
  std::vector<std::string> sortedLogFileNames() override { return manager->sortedLogFileNames(); }
  std::vector<std::shared_ptr<QLLogFileInfo>> sortedLogFileInfos() override {
    return manager->sortedLogFileInfos();
  }
  std::optional<std::string> createNewLogFile() override { return manager->createNewLogFile(); }
  uint32_t maximumNumberOfLogFiles() const override { return manager->maximumNumberOfLogFiles(); }
  void setMaximumNumberOfLogFiles(uint32_t maximum) override {
    manager->setMaximumNumberOfLogFiles(maximum);
  }
  void didArchiveLogFile(const std::string& path) override {
    std::lock_guard lock(mutex);
    archived.push_back(path);
  }
  // The path is stored before the signal, so a test woken by rolls finds it in rolledPaths(). The
  // lock is released first, so the woken thread need not wait for it.
  void didRollAndArchiveLogFile(const std::string& path) override {
    {
      std::lock_guard lock(mutex);
      rolled.push_back(path);
    }
    rolls.signal();
  }

  // Returns a copy made under the lock, since rolls are reported from the logger's side while the
  // test reads.
  std::vector<std::string> rolledPaths() {
    std::lock_guard lock(mutex);
    return rolled;
  }

  const std::shared_ptr<QLLogFileManagerDefault> manager;
  std::mutex mutex;
  std::vector<std::string> archived;
  std::vector<std::string> rolled;
  // Counts rolls not yet waited for: each successful wait uses up one, and a further wait that
  // times out shows that no other roll happened.
  platform::DispatchSemaphore rolls{0};
};

// A file that can't be opened reads as empty text.
inline std::string contentsOf(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline unsigned permissionsOf(const std::string& path) {
  return static_cast<unsigned>(fs::status(path).permissions());
}

// Makes an empty file whose birth time is later than after: file dates move in ticks of the
// kernel's clock, and ordering by date needs distinct ones.
inline std::string makeFileBornAfter(const std::string& path, double after) {
  // Needs a file system that keeps birth times, since a missing one counts as 0. The file is
  // removed before the next try because opening an existing file would keep its old birth time.
  for (;;) {
    std::ofstream(path).close();
    if (platform::FileTimes::birthTime(path).value_or(0) > after) return path;
    fs::remove(path);
  }
}

}  // namespace logtest
