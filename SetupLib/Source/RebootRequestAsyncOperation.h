#pragma once

#include <memory>
#include <string>

#include "SetupLib/Source/NetworkRequestAsyncOperation.h"
#include "SetupLib/Source/RebootRequest.h"

// Reboots or resets a device, with the retries of its base.
class RebootRequestAsyncOperation : public NetworkRequestAsyncOperation {
 public:
  using NetworkRequestAsyncOperation::NetworkRequestAsyncOperation;

  static std::shared_ptr<RebootRequestAsyncOperation> create(
      std::string userAgent, std::shared_ptr<SetupPlixDevice> device, long rebootMode);

  // A reset or a reboot event of the set-up run (2) or the settings screens (3); untyped in
  // other contexts.
  std::optional<std::vector<plxl::PLXLEvent>> analyticsEventsInContext(
      int32_t context) const override;
};
