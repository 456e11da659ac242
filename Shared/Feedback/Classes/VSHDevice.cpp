#include "Shared/Feedback/Classes/VSHDevice.h"

#include <cstdlib>
#include <sstream>

std::shared_ptr<VSHDevice> VSHDevice::currentDevice() {
  static std::mutex mutex;
  static std::shared_ptr<VSHDevice> device;
  const auto facts = platform::DeviceFacts::shared();
  const std::lock_guard lock(mutex);
  if (!device || device->facts_ != facts) device = std::make_shared<VSHDevice>(facts);
  return device;
}

VSHDevice::VSHDevice(std::shared_ptr<platform::DeviceFacts> facts) : facts_(std::move(facts)) {}

std::string VSHDevice::modelVersion() {
  const std::lock_guard lock(mutex_);
  if (!machineName_) machineName_ = facts_->machine();
  return *machineName_;
}

std::uint32_t VSHDevice::iPhoneOSVersion() {
  const std::lock_guard lock(mutex_);
  if (!version_) version_ = versionNumber(facts_->systemVersion());
  return *version_;
}

float VSHDevice::screenScaleFactor() {
  return iPhoneOSVersion() < 40000 ? 1.0f : facts_->profile().scale;
}

std::uint32_t VSHDevice::versionNumber(const std::string& version) {
  std::istringstream components(version);
  std::uint32_t number = 0;
  std::uint32_t weight = 10000;
  for (std::string component; std::getline(components, component, '.'); weight /= 100)
    number += static_cast<std::uint32_t>(std::strtol(component.c_str(), nullptr, 10)) * weight;
  return number;
}
