/*
 * Posts an application id and keeps three strings of the JSON reply for callers to read. execute
 * starts the POST; processResponse turns the reply into a result code, where 0 means success.
 */
#include "SetupLib/Source/GetAppDeviceIDRequest.h"

#include "SetupLib/Source/NetworkRequestError.h"
#include "SetupLib/Source/SetupJsonLookup.h"

GetAppDeviceIDRequest::GetAppDeviceIDRequest(std::string userAgent,
                                             std::shared_ptr<SetupPlixDevice> device,
                                             std::string appID)
    : SetupRequest(std::move(userAgent), std::move(device)), appID_(std::move(appID)) {}

void GetAppDeviceIDRequest::execute() {
  performSetupPost("get_app_device_id", MimeData::mimeDataWithJSONObject({{"app_id", appID_}}),
                   kTimeout);
}

long GetAppDeviceIDRequest::processResponse(int statusCode, const platform::Url&,
                                            const platform::HttpHeaders&,
                                            const std::optional<MimeData>& data) {
  platform::Json reply;
  // A non-zero code ends the reading here, before the stored strings are touched.
  if (const long code = parseJSONReply(statusCode, data, reply, ReplyShape::kObject)) return code;
  appDeviceId_ = setup_stringForKey(reply, "app_device_id");
  certificate_ = setup_stringForKey(reply, "certificate");
  signedData_ = setup_stringForKey(reply, "signed_data");
  // Only the id is required. The check comes after all three are stored, so the certificate and
  // signature may be set although the result is an error.
  if (!appDeviceId_) return NetworkRequestError::kInvalidResponseReceived;
  return 0;
}
