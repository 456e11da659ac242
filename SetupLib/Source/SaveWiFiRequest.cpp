/*
 * Posts the save command and takes the device's set-up state from the reply when it has one.
 */
#include "SetupLib/Source/SaveWiFiRequest.h"

#include "SetupLib/Source/NetworkRequestError.h"
#include "SetupLib/Source/SetupJsonLookup.h"

void SaveWiFiRequest::execute() {
  performSetupPost("save_wifi", MimeData::mimeDataWithJSONObject({{"immediate", immediate_}}),
                   kTimeout);
}

long SaveWiFiRequest::processResponse(int statusCode, const platform::Url&,
                                      const platform::HttpHeaders&,
                                      const std::optional<MimeData>& data) {
  if (statusCode != 200) return NetworkRequestError::kInvalidResponseReceived;
  // The body is optional: with status 200, a missing, non-JSON or non-object reply still counts as
  // success and leaves setupState_ unchanged.
  if (data && data->type() == "application/json") {
    if (const auto reply = parseJSON(data->textData()); reply && reply->is_object()) {
      setupState_ = setup_integerForKey(*reply, "setup_state");
    }
  }
  return 0;
}
