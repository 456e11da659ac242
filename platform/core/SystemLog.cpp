/*
 * Sends log lines to the syslog daemon through one process-wide instance, made on the first
 * request unless another was installed before.
 */
#include "platform/core/SystemLog.h"

#include <syslog.h>

#include <string>

#include "platform/core/SharedInstance.h"

namespace platform {

namespace {

class DaemonSystemLog final : public SystemLog {
 public:
  void write(int priority, std::string_view text) override {
    // syslog() needs a terminated string, which a string_view does not promise; an embedded NUL
    // ends the line early.
    const std::string line(text);
    ::syslog(LOG_USER | (priority & LOG_PRIMASK), "%s", line.c_str());
  }
};

SharedInstance<SystemLog>& instance() {
  static SharedInstance<SystemLog> shared;
  return shared;
}

}  // namespace

std::shared_ptr<SystemLog> SystemLog::shared() {
  return instance().get([] { return std::make_shared<DaemonSystemLog>(); });
}

void SystemLog::setShared(std::shared_ptr<SystemLog> log) {
  instance().set(std::move(log));
}

}  // namespace platform
