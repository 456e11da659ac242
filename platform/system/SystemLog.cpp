/*
 * Provides the process-wide log, by default a file log whose path and sender both come from the
 * process name.
 */
#include "platform/system/SystemLog.h"

#include "platform/core/ProcessInfo.h"
#include "platform/core/SharedInstance.h"
#include "platform/system/FileSystemLog.h"

namespace platform {
namespace {

// The holder is built on first use, so initialisers of other static objects can call shared() too.
SharedInstance<SystemLog>& sharedLog() {
  static SharedInstance<SystemLog> instance;
  return instance;
}

}  // namespace

std::shared_ptr<SystemLog> SystemLog::shared() {
  return sharedLog().get([] {
    const std::string sender = ProcessInfo::processName().value_or("kestrelbox");
    return std::make_shared<FileSystemLog>(FileSystemLog::defaultPath(sender), sender);
  });
}

void SystemLog::setShared(std::shared_ptr<SystemLog> log) {
  sharedLog().set(std::move(log));
}

}  // namespace platform
