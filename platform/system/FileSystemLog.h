#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "platform/system/SystemLog.h"

namespace platform {

// A system log in a file (mode 0600) with one line per entry: time, priority, sender and the
// message with its line breaks, tabs and backslashes escaped. When the file reaches its size
// limit it becomes "<path>.1" (replacing the older one) and a new file starts; reading covers
// both. Times come from the shared clock.
class FileSystemLog final : public SystemLog {
 public:
  static constexpr std::size_t kDefaultMaximumBytes = 1024 * 1024;

  // "$XDG_STATE_HOME/kestrelbox/log/<sender>.log", else under "$HOME/.local/state"; empty
  // when neither is set (the log then keeps nothing).
  static std::string defaultPath(const std::string& sender);

  FileSystemLog(std::string path, std::string sender,
                std::size_t maximumBytes = kDefaultMaximumBytes);

  void write(int priority, std::string_view message) override;
  std::vector<SystemLogEntry> entries(std::optional<double> since = std::nullopt) override;

 private:
  const std::string path_;
  const std::string sender_;
  const std::size_t maximumBytes_;
  std::mutex mutex_;
};

}  // namespace platform
