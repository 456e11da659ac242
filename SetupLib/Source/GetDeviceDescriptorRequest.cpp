/*
 * Fetches an XML description and has a DeviceDescriptionParser write its contents into the device
 * given at construction. The parser lives for one response, so the service types are copied out of
 * it before it goes.
 */
#include "SetupLib/Source/GetDeviceDescriptorRequest.h"

#include "SetupLib/Source/DeviceDescriptionParser.h"
#include "SetupLib/Source/NetworkRequestError.h"

GetDeviceDescriptorRequest::GetDeviceDescriptorRequest(std::string userAgent,
                                                       platform::Url location,
                                                       std::shared_ptr<SSDPDevice> device)
    : NetworkRequest(std::move(userAgent)),
      location_(std::move(location)),
      device_(std::move(device)) {}

void GetDeviceDescriptorRequest::execute() {
  performHTTPGet(location_, kTimeout, kMaxResponseSize);
}

long GetDeviceDescriptorRequest::processResponse(int, const platform::Url&,
                                                 const platform::HttpHeaders&,
                                                 const std::optional<MimeData>& data) {
  // Checked before parsing, so a refused body leaves the device untouched; XML labelled "text/xml"
  // is refused as well.
  if (!data || !data->data() || data->type() != "application/xml")
    return NetworkRequestError::kInvalidResponseReceived;
  // Relative icon URLs are resolved against the requested location, not the final URL.
  DeviceDescriptionParser parser(device_, location_);
  if (!parser.parse(data->textData())) return NetworkRequestError::kInvalidResponseReceived;
  serviceTypes_ = parser.serviceTypes();
  return 0;
}
