#pragma once

#include <memory>
#include <string>

#include "SetupLib/Source/GetScannedNetworksRequest.h"
#include "SetupLib/Source/NetworkRequestAsyncOperation.h"

// Reads the networks the device found in its last scan, with the retries of its base.
class GetScannedNetworksRequestAsyncOperation : public NetworkRequestAsyncOperation {
 public:
  using NetworkRequestAsyncOperation::NetworkRequestAsyncOperation;

  static std::shared_ptr<GetScannedNetworksRequestAsyncOperation> create(
      std::string userAgent, std::shared_ptr<SetupPlixDevice> device);

  const std::vector<WiFiNetwork>& networks() const;

  // Type 52 in context 0, else 53; the count is the number of networks received.
  std::optional<std::vector<plxl::PLXLEvent>> analyticsEventsInContext(
      int32_t context) const override;
};
