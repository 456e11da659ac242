/*
 * Fills a context with makers for the app's own screens. No screen is created up front: one is
 * made when its maker is called, and the device makers pass on the device they are given. Each
 * call of standard() returns a separate context.
 */
#include "App/Classes/UI/DeviceScreenContext.h"

#include "App/Classes/UI/AddDeviceHelpViewController.h"
#include "App/Classes/UI/SettingsTimeFormatViewController.h"
#include "App/Classes/UI/SettingsWiFiViewController.h"
#include "App/Classes/UI/TimeZoneTableViewController.h"
#include "App/Classes/UI/VersionErrorViewController.h"

std::shared_ptr<const DeviceScreenContext> DeviceScreenContext::standard() {
  auto context = std::make_shared<DeviceScreenContext>();
  context->addDeviceHelp = [] { return std::make_shared<AddDeviceHelpViewController>(); };
  context->versionError = [] { return std::make_shared<VersionErrorViewController>(); };
  context->wifiSettings = [](std::shared_ptr<SetupPlixDevice> device) {
    return std::make_shared<SettingsWiFiViewController>(std::move(device));
  };
  context->timeZoneSettings = [](std::shared_ptr<SetupPlixDevice> device) {
    return TimeZoneTableViewController::create(std::move(device));
  };
  context->timeFormatSettings = [](std::shared_ptr<SetupPlixDevice> device) {
    return std::make_shared<SettingsTimeFormatViewController>(std::move(device));
  };
  // Returned as a pointer to const, so holders cannot replace the makers.
  return context;
}
