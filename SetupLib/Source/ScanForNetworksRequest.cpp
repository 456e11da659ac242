/*
 * Posts the scan command without a body, using kTimeout.
 */
#include "SetupLib/Source/ScanForNetworksRequest.h"

void ScanForNetworksRequest::execute() {
  performSetupPost("scan_wifi", std::nullopt, kTimeout);
}
