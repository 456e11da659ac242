#pragma once

#include "SetupLib/Source/SetupRequest.h"

// POST "scan_wifi": the device starts a scan; its results come from GetScannedNetworksRequest.
class ScanForNetworksRequest : public SetupRequest {
 public:
  static constexpr double kTimeout = 10.0;

  using SetupRequest::SetupRequest;

  void execute() override;
};
