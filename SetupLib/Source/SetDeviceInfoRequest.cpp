/*
 * Turns a set of optional device settings into one JSON POST and, once the reply is accepted,
 * copies those settings into the device record. execute() posts what body() builds,
 * processResponse() judges the status code, and didComplete() updates the record. A new setting
 * needs a line in both body() and didComplete().
 */
#include "SetupLib/Source/SetDeviceInfoRequest.h"

#include "SetupLib/Source/NetworkRequestError.h"

SetDeviceInfoRequest::SetDeviceInfoRequest(std::string userAgent,
                                           std::shared_ptr<SetupPlixDevice> device,
                                           FieldsToUpdate fieldsToUpdate)
    : SetupRequest(std::move(userAgent), std::move(device)), fields_(std::move(fieldsToUpdate)) {}

platform::Json SetDeviceInfoRequest::body() const {
  platform::Json body = platform::Json::object();
  if (fields_.friendlyName) body["name"] = *fields_.friendlyName;
  // A time zone may be present without an identifier; the key is then left out.
  if (fields_.timeZone && fields_.timeZone->identifier())
    body["timezone"] = *fields_.timeZone->identifier();
  // Zero is a real value here and is sent; -1 marks absence.
  if (fields_.timeFormat != kTimeFormatNotSent) body["time_format"] = fields_.timeFormat;
  if (fields_.locale && fields_.locale->identifier())
    body["locale"] = *fields_.locale->identifier();
  if (fields_.location) body["location"] = fields_.location->JSONObject();
  if (fields_.optIn) body["opt_in"] = fields_.optIn->JSONObject();
  return body;
}

void SetDeviceInfoRequest::execute() {
  performSetupPost("set_sorvik_info", MimeData::mimeDataWithJSONObject(body()), kTimeout);
}

long SetDeviceInfoRequest::processResponse(int statusCode, const platform::Url&,
                                           const platform::HttpHeaders&,
                                           const std::optional<MimeData>&) {
  // The result is 0 or an error code: 400 gives 0 with the flag set and kInvalidResponseReceived
  // without it.
  if (statusCode == 200 || (ignoreBadRequest_ && statusCode == 400)) return 0;
  return NetworkRequestError::kInvalidResponseReceived;
}

void SetDeviceInfoRequest::didComplete() {
  auto& record = *device();
  if (fields_.friendlyName) record.setFriendlyName(fields_.friendlyName);
  if (fields_.timeZone) record.setTimeZone(fields_.timeZone);
  if (fields_.timeFormat != kTimeFormatNotSent) record.setTimeFormat(fields_.timeFormat);
  if (fields_.locale) record.setLocale(fields_.locale);
  if (fields_.location) record.setLocation(fields_.location);
  if (fields_.optIn) record.setOptIn(fields_.optIn);
}
