#pragma once

#include <memory>
#include <string>

#include "SetupLib/Source/ConnectToNetworkRequest.h"
#include "SetupLib/Source/NetworkRequestAsyncOperation.h"

// Sends the network the device is to join, with the retries of its base; a device that is
// already connected gets kConnectedMaxRetryCount tries only.
class ConnectToNetworkRequestAsyncOperation : public NetworkRequestAsyncOperation {
 public:
  static constexpr unsigned kConnectedMaxRetryCount = 2;

  static std::shared_ptr<ConnectToNetworkRequestAsyncOperation> create(
      std::string userAgent, std::shared_ptr<SetupPlixDevice> device, WiFiNetwork network);
  ConnectToNetworkRequestAsyncOperation(Key, std::shared_ptr<ConnectToNetworkRequest> request);

  const WiFiNetwork& network() const;

  // For a hidden network first an event of its own; then the network's auth type and the
  // outcome, typed only in the set-up run (2) and the settings screens (3).
  std::optional<std::vector<plxl::PLXLEvent>> analyticsEventsInContext(
      int32_t context) const override;
};
