/*
 * Wraps a SaveWiFiRequest as an operation and names the analytics event for its outcome according
 * to the context.
 */
#include "SetupLib/Source/SaveWiFiRequestAsyncOperation.h"

std::shared_ptr<SaveWiFiRequestAsyncOperation> SaveWiFiRequestAsyncOperation::create(
    std::string userAgent, std::shared_ptr<SetupPlixDevice> device) {
  // The request's immediate argument is left at its default, true.
  return make<SaveWiFiRequestAsyncOperation>(
      std::make_shared<SaveWiFiRequest>(std::move(userAgent), std::move(device)));
}

std::optional<std::vector<plxl::PLXLEvent>> SaveWiFiRequestAsyncOperation::analyticsEventsInContext(
    int32_t context) const {
  return std::vector<plxl::PLXLEvent>{
      outcomeEvent(context == 2 ? plxl::AppDeviceSetupSaveWifi : plxl::AppDeviceSettingsSaveWifi)};
}
