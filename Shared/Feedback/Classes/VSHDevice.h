#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Notification.h"
#include "platform/core/NotificationToken.h"
#include "platform/gfx/Size.h"
#include "platform/system/DeviceFacts.h"

// Facts about the device for feedback and crash reports, cached for the life of the object.
class VSHDevice {
 public:
  // The device of the shared device facts; made again when those are replaced.
  static std::shared_ptr<VSHDevice> currentDevice();

  // The current device, listening to the keyboard.
  static std::shared_ptr<VSHDevice> ensureInitialized();

  explicit VSHDevice(std::shared_ptr<platform::DeviceFacts> facts);
  VSHDevice(const VSHDevice&) = delete;
  VSHDevice& operator=(const VSHDevice&) = delete;

  // The hardware model identifier: the machine field of uname ("x86_64"); none when the system
  // does not tell (asked again next time).
  std::optional<std::string> modelVersion();
  // The system version as a number (see versionNumber).
  std::uint32_t iPhoneOSVersion();
  // 1 on systems below version 4.0, else the profile's scale.
  float screenScaleFactor();
  // The main screen's bounds, in points.
  platform::Size screenDimensions() const;

  // The size of the keyboard last shown; zero while none is.
  platform::Size keyboardSize() const;
  void startListeningToKeyboardEvents();
  void stopListeningToKeyboardEvents();

  // Each dot-separated component's integer value weighted 10000, 100, 1 and 0 from then on:
  // "6.1.3" gives 60103, "7.0" 70000, "10.2.1" 100201.
  static std::uint32_t versionNumber(const std::string& version);

 private:
  const std::shared_ptr<platform::DeviceFacts> facts_;
  mutable std::mutex mutex_;
  std::optional<std::string> machineName_;
  std::optional<std::uint32_t> version_;
  platform::Size keyboardSize_;
  std::vector<platform::NotificationToken> keyboardTokens_;
};
