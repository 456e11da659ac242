#pragma once

#include <vector>

#include "SetupLib/Source/PlixTimeZone.h"
#include "SetupLib/Source/SetupRequest.h"

// GET "supported_timezones": the time zones the device offers, sorted by display name
// (case-sensitive, so upper-case names come first). Elements that are not objects are skipped;
// a reply that is not an array is invalid.
class GetSupportedTimeZonesRequest : public SetupRequest {
 public:
  static constexpr double kTimeout = 10.0;

  using SetupRequest::SetupRequest;

  const std::vector<PlixTimeZone>& timeZones() const { return timeZones_; }

  void execute() override;

 protected:
  long processResponse(int statusCode, const platform::Url& finalURL,
                       const platform::HttpHeaders& headers,
                       const std::optional<MimeData>& data) override;

 private:
  std::vector<PlixTimeZone> timeZones_;
};
