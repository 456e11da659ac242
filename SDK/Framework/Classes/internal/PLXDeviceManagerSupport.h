#pragma once

#include <string_view>

#include "SDK/Framework/Classes/PLXDeviceManager.h"
#include "SDK/Framework/Classes/PLXDeviceManagerDelegate.h"
#include "SDK/Framework/Classes/PLXLogger.h"

// Shared by the files that implement PLXDeviceManager.
namespace plx_device_manager {

template <class... Args>
void logLine(const char* function, std::string_view format, const Args&... args) {
  PLXLogger::sharedInstance().logFromFunction(function, format, args...);
}

}  // namespace plx_device_manager

template <class Callback>
void PLXDeviceManager::notifyDelegate(Callback&& callback) {
  if (const auto delegate = delegate_.lock()) callback(*delegate);
}
