/*
 * Supplies the path and a last argument of true to the shared network list request, and adds no
 * behaviour of its own.
 */
#pragma once

#include "SetupLib/Source/WiFiNetworkListRequest.h"

// GET "scan_results".
class GetScannedNetworksRequest : public WiFiNetworkListRequest {
 public:
  GetScannedNetworksRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device)
      : WiFiNetworkListRequest(std::move(userAgent), std::move(device), "scan_results", true) {}
};
