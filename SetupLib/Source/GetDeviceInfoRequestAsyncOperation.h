#pragma once

#include <memory>
#include <string>

#include "SetupLib/Source/NetworkRequestAsyncOperation.h"
#include "SetupLib/Source/SetupPlixDevice.h"

// Reads a device's info (with detail) into its record, with the retries of its base.
class GetDeviceInfoRequestAsyncOperation : public NetworkRequestAsyncOperation {
 public:
  using NetworkRequestAsyncOperation::NetworkRequestAsyncOperation;

  static std::shared_ptr<GetDeviceInfoRequestAsyncOperation> create(
      std::string userAgent, std::shared_ptr<SetupPlixDevice> device);

  const std::shared_ptr<SetupPlixDevice>& device() const;
};
