/*
 * Holds the definition of the notifyDelegate template, which must be visible wherever it is
 * instantiated.
 */
#pragma once

#include <string_view>

#include "PLXSupport.h"
#include "SDK/Framework/Classes/PLXDeviceManager.h"
#include "SDK/Framework/Classes/PLXDeviceManagerDelegate.h"
#include "SDK/Framework/Classes/PLXLogger.h"

// Shared by the files that implement PLXDeviceManager.
namespace plx_device_manager {

using plx_support::logLine;

}  // namespace plx_device_manager

template <class Callback>
void PLXDeviceManager::notifyDelegate(Callback&& callback) {
  // The locked pointer keeps the delegate alive during the callback.
  if (const auto delegate = delegate_.lock()) callback(*delegate);
}
