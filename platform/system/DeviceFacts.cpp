/*
 * Hands out one DeviceFacts for the whole program through a function-local holder, which gets a
 * factory for SystemDeviceFacts on each request and takes a replacement from setShared.
 */
#include "platform/system/DeviceFacts.h"

#include "platform/core/SharedInstance.h"
#include "platform/system/SystemDeviceFacts.h"

namespace platform {
namespace {

SharedInstance<DeviceFacts>& sharedFacts() {
  static SharedInstance<DeviceFacts> instance;
  return instance;
}

}  // namespace

std::shared_ptr<DeviceFacts> DeviceFacts::shared() {
  return sharedFacts().get([] { return std::make_shared<SystemDeviceFacts>(); });
}

void DeviceFacts::setShared(std::shared_ptr<DeviceFacts> facts) {
  sharedFacts().set(std::move(facts));
}

}  // namespace platform
