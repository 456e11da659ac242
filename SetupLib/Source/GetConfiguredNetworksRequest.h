/*
 * Ties the shared network list request to one path and passes false as its last argument, where
 * GetScannedNetworksRequest passes true.
 */
#pragma once

#include "SetupLib/Source/WiFiNetworkListRequest.h"

// GET "configured_networks".
class GetConfiguredNetworksRequest : public WiFiNetworkListRequest {
 public:
  GetConfiguredNetworksRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device)
      : WiFiNetworkListRequest(std::move(userAgent), std::move(device), "configured_networks",
                               false) {}
};
