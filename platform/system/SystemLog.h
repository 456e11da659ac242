#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SystemLogEntry {
  // Seconds since 1970.
  double time = 0;
  // 0 (emergency) to 7 (debug), as syslog counts.
  int priority = 0;
  // The writing program's name.
  std::string sender;
  std::string message;

  bool operator==(const SystemLogEntry&) const = default;
};

// The program's own system log: lines written with a priority and read back later (for
// feedback and crash reports). The shared log is a file of the user's state directory; tests
// install their own.
class SystemLog {
 public:
  virtual ~SystemLog() = default;

  static std::shared_ptr<SystemLog> shared();
  static void setShared(std::shared_ptr<SystemLog> log);

  virtual void write(int priority, std::string_view message) = 0;
  // The entries written at or after the time (every entry when empty), oldest first.
  virtual std::vector<SystemLogEntry> entries(std::optional<double> since = std::nullopt) = 0;
};

}  // namespace platform
