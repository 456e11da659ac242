#pragma once

#include <functional>
#include <memory>

#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/ui/ViewController.h"

// The makers of the screens of the app's other half that the device list and the device
// settings screens open (tests put their own in). A maker left empty opens nothing.
struct DeviceScreenContext {
  using ScreenMaker = std::function<std::shared_ptr<platform::ViewController>()>;
  using DeviceScreenMaker =
      std::function<std::shared_ptr<platform::ViewController>(std::shared_ptr<SetupPlixDevice>)>;

  ScreenMaker addDeviceHelp;
  ScreenMaker versionError;
  DeviceScreenMaker wifiSettings;
  DeviceScreenMaker timeZoneSettings;
  DeviceScreenMaker timeFormatSettings;

  // The app's own screens.
  static std::shared_ptr<const DeviceScreenContext> standard();
};
