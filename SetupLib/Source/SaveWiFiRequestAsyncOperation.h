#pragma once

#include <memory>
#include <string>

#include "SetupLib/Source/NetworkRequestAsyncOperation.h"
#include "SetupLib/Source/SaveWiFiRequest.h"

// Has the device keep the network it joined, at once, with the retries of its base.
class SaveWiFiRequestAsyncOperation : public NetworkRequestAsyncOperation {
 public:
  using NetworkRequestAsyncOperation::NetworkRequestAsyncOperation;

  static std::shared_ptr<SaveWiFiRequestAsyncOperation> create(
      std::string userAgent, std::shared_ptr<SetupPlixDevice> device);

  // Type 24 in context 2, else 46.
  std::optional<std::vector<plxl::PLXLEvent>> analyticsEventsInContext(
      int32_t context) const override;
};
