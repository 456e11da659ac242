// An answer to an SSDP search: any host on the local network can send one.
#include "SetupLib/Source/PlixLogger.h"
#include "SetupLib/Source/SSDPDeviceID.h"
#include "SetupLib/Source/SSDPResponse.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto response = SSDPResponse::SSDPResponseWithHTTPResponse(fuzz::text(data, size));
  if (response.usn) (void)ssdp_deviceIDFromText(*response.usn);
  // The scanner asks for the description at the answer's location.
  if (response.location) {
    if (const auto url = platform::Url::parse(*response.location)) (void)url->absoluteString();
  }
  return 0;
}
