/*
 * Sends one numeric id as a JSON body and adds no reply handling of its own, leaving that to the
 * base class.
 */
#include "SetupLib/Source/ForgetNetworkRequest.h"

ForgetNetworkRequest::ForgetNetworkRequest(std::string userAgent,
                                           std::shared_ptr<SetupPlixDevice> device, long wpaID)
    : SetupRequest(std::move(userAgent), std::move(device)), wpaID_(wpaID) {}

void ForgetNetworkRequest::execute() {
  performSetupPost("forget_wifi", MimeData::mimeDataWithJSONObject({{"wpa_id", wpaID_}}), kTimeout);
}
