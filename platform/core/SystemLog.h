#pragma once

#include <memory>
#include <string_view>

namespace platform {

// The system's log. Priorities are the usual eight (0 emergency ... 2 critical, 3 error,
// 4 warning, 5 notice, 6 information, 7 debug). Tests may install a log of their own.
class SystemLog {
 public:
  virtual ~SystemLog() = default;

  // The process's system log (the system daemon's log until replaced).
  static std::shared_ptr<SystemLog> shared();
  static void setShared(std::shared_ptr<SystemLog> log);

  virtual void write(int priority, std::string_view text) = 0;
};

}  // namespace platform
