#pragma once

#include <memory>
#include <optional>
#include <string>

#include "SetupLib/Source/PlixLocale.h"
#include "SetupLib/Source/PlixLocation.h"
#include "SetupLib/Source/PlixOptIn.h"
#include "SetupLib/Source/PlixTimeZone.h"
#include "SetupLib/Source/SetupRequest.h"

// POST "set_sorvik_info": changes the device's settings, sending only the fields given; on
// success the sent fields are written into the device record before the delegate hears it.
class SetDeviceInfoRequest : public SetupRequest {
 public:
  static constexpr double kTimeout = 10.0;
  static constexpr long kTimeFormatNotSent = -1;

  // The fields to send; an empty one (or kTimeFormatNotSent) is left out.
  struct FieldsToUpdate {
    std::optional<std::string> friendlyName;
    std::optional<PlixTimeZone> timeZone;
    long timeFormat = kTimeFormatNotSent;
    std::optional<PlixLocale> locale;
    std::optional<PlixLocation> location;
    std::optional<PlixOptIn> optIn;
  };

  SetDeviceInfoRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device,
                       FieldsToUpdate fieldsToUpdate);

  // An HTTP 400 reply counts as success.
  bool ignoreBadRequest() const { return ignoreBadRequest_; }
  void setIgnoreBadRequest(bool ignore) { ignoreBadRequest_ = ignore; }

  const std::optional<std::string>& friendlyName() const { return fields_.friendlyName; }
  const std::optional<PlixTimeZone>& timeZone() const { return fields_.timeZone; }
  long timeFormat() const { return fields_.timeFormat; }
  const std::optional<PlixLocale>& locale() const { return fields_.locale; }
  const std::optional<PlixLocation>& location() const { return fields_.location; }
  const std::optional<PlixOptIn>& optIn() const { return fields_.optIn; }

  // The body, keys in the device's order.
  platform::Json body() const;

  void execute() override;

 protected:
  long processResponse(int statusCode, const platform::Url& finalURL,
                       const platform::HttpHeaders& headers,
                       const std::optional<MimeData>& data) override;
  void didComplete() override;

 private:
  bool ignoreBadRequest_ = false;
  FieldsToUpdate fields_;
};
