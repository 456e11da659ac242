/*
 * Wraps a RebootRequest in an asynchronous operation and reports its outcome as one analytics
 * event.
 */
#include "SetupLib/Source/RebootRequestAsyncOperation.h"

std::shared_ptr<RebootRequestAsyncOperation> RebootRequestAsyncOperation::create(
    std::string userAgent, std::shared_ptr<SetupPlixDevice> device, long rebootMode) {
  return make<RebootRequestAsyncOperation>(
      std::make_shared<RebootRequest>(std::move(userAgent), std::move(device), rebootMode));
}

std::optional<std::vector<plxl::PLXLEvent>> RebootRequestAsyncOperation::analyticsEventsInContext(
    int32_t context) const {
  // The cast is unchecked and relies on the wrapped request being a RebootRequest, as create()
  // makes it.
  const bool reset = static_cast<const RebootRequest&>(*networkRequest()).rebootMode() ==
                     RebootRequest::kRebootModeFactoryDataReset;
  std::optional<plxl::PLXLEventType> type;
  if (context == 2)
    type = reset ? plxl::AppDeviceSetupDeviceReset : plxl::AppDeviceSetupDeviceReboot;
  else if (context == 3)
    type = reset ? plxl::AppDeviceSettingsDeviceReset : plxl::AppDeviceSettingsDeviceReboot;
  // In contexts other than 2 and 3 the type is still empty, yet one event is returned.
  return std::vector<plxl::PLXLEvent>{outcomeEvent(type)};
}
