/*
 * Wraps a Wi-Fi connection request as a retryable operation and describes its run as analytics
 * events. The factory builds the request, the constructor picks a retry limit from the device's
 * state, and the events later read the network back out of that same request.
 */
#include "SetupLib/Source/ConnectToNetworkRequestAsyncOperation.h"

#include "SetupLib/Source/SetupState.h"

namespace {

// Context 2 picks the setup type and 3 the settings type; another value, such as 5, gives no type.
std::optional<plxl::PLXLEventType> typeInContext(int32_t context, plxl::PLXLEventType setup,
                                                 plxl::PLXLEventType settings) {
  if (context == 2) return setup;
  if (context == 3) return settings;
  return std::nullopt;
}

}  // namespace

std::shared_ptr<ConnectToNetworkRequestAsyncOperation>
ConnectToNetworkRequestAsyncOperation::create(std::string userAgent,
                                              std::shared_ptr<SetupPlixDevice> device,
                                              WiFiNetwork network) {
  return make<ConnectToNetworkRequestAsyncOperation>(std::make_shared<ConnectToNetworkRequest>(
      std::move(userAgent), std::move(device), std::move(network)));
}

ConnectToNetworkRequestAsyncOperation::ConnectToNetworkRequestAsyncOperation(
    Key key, std::shared_ptr<ConnectToNetworkRequest> request)
    : NetworkRequestAsyncOperation(key, request) {
  // Read once, at construction: a device that becomes connected later doesn't change the limit
  // here.
  if (request->device() && request->device()->setupState() == SetupStateConnected)
    setMaxRetryCount(kConnectedMaxRetryCount);
}

const WiFiNetwork& ConnectToNetworkRequestAsyncOperation::network() const {
  // The unchecked cast relies on the constructor accepting no other request type.
  return static_cast<const ConnectToNetworkRequest&>(*networkRequest()).network();
}

std::optional<std::vector<plxl::PLXLEvent>>
ConnectToNetworkRequestAsyncOperation::analyticsEventsInContext(int32_t context) const {
  // Seconds become whole milliseconds with the fraction dropped: 12.3456 gives 12345.
  const auto timeMs = static_cast<int64_t>(startTime() * 1000);
  std::vector<plxl::PLXLEvent> events;
  if (network().scanSSID()) {
    plxl::PLXLEvent hidden;
    hidden.set_type(context == 2 ? plxl::AppDeviceSetupHiddenNetwork
                                 : plxl::AppDeviceSettingsHiddenNetwork);
    hidden.set_timems(timeMs);
    events.push_back(hidden);
  }
  plxl::PLXLEvent authType;
  // Without a type the event is still added, with set_type simply not called.
  if (const auto type = typeInContext(context, plxl::AppDeviceSetupWpaAuthType,
                                      plxl::AppDeviceSettingsWpaAuthType))
    authType.set_type(*type);
  authType.set_timems(timeMs);
  authType.set_value(network().authType());
  events.push_back(authType);
  events.push_back(outcomeEvent(
      typeInContext(context, plxl::AppDeviceSetupConnectWifi, plxl::AppDeviceSettingsConnectWifi)));
  return events;
}
