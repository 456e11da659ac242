/*
 * Posts a batch of analytics events to a server as JSON-array text, which execute() builds from
 * the stored log each time it runs, under a fixed time-out and reply cap.
 */
#include "SetupLib/Source/UploadLogNetworkRequest.h"

#include "SetupLib/Source/AnalyticsJSONArray.h"

UploadLogNetworkRequest::UploadLogNetworkRequest(platform::Url serverURL, std::string userAgent,
                                                 plxl::PLXLKestrelboxExtension log)
    : NetworkRequest(std::move(userAgent)),
      serverURL_(std::move(serverURL)),
      log_(std::move(log)) {}

void UploadLogNetworkRequest::execute() {
  performHTTPPost(serverURL_,
                  MimeData::withTextData(JSONArrayStringValue(log_), "application/json"), kTimeout,
                  kMaxResponseSize);
}
