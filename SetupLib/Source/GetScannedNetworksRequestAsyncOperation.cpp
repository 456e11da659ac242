/*
 * Wraps a GetScannedNetworksRequest in an asynchronous operation, and reads that request's network
 * list both for callers and for the analytics count.
 */
#include "SetupLib/Source/GetScannedNetworksRequestAsyncOperation.h"

std::shared_ptr<GetScannedNetworksRequestAsyncOperation>
GetScannedNetworksRequestAsyncOperation::create(std::string userAgent,
                                                std::shared_ptr<SetupPlixDevice> device) {
  return make<GetScannedNetworksRequestAsyncOperation>(
      std::make_shared<GetScannedNetworksRequest>(std::move(userAgent), std::move(device)));
}

const std::vector<WiFiNetwork>& GetScannedNetworksRequestAsyncOperation::networks() const {
  // This cast is unchecked: it relies on the operation holding a GetScannedNetworksRequest, as
  // create arranges.
  return static_cast<const GetScannedNetworksRequest&>(*networkRequest()).networks();
}

std::optional<std::vector<plxl::PLXLEvent>>
GetScannedNetworksRequestAsyncOperation::analyticsEventsInContext(int32_t context) const {
  auto event = outcomeEvent(context == 0 ? plxl::AppDeviceSetupGetScannedNetworks
                                         : plxl::AppDeviceSettingsGetScannedNetworks);
  // Set whatever the outcome was, from the list the request holds at this moment.
  event.set_count(static_cast<int64_t>(networks().size()));
  return std::vector<plxl::PLXLEvent>{event};
}
