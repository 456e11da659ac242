#pragma once

#include <vector>

#include "SetupLib/Source/PlixLocale.h"
#include "SetupLib/Source/SetupRequest.h"

// GET "supported_locales": the locales the device offers, in reply order. Elements that are
// not objects are skipped; a reply that is not an array is invalid.
class GetSupportedLocalesRequest : public SetupRequest {
 public:
  static constexpr double kTimeout = 10.0;

  using SetupRequest::SetupRequest;

  const std::vector<PlixLocale>& locales() const { return locales_; }

  void execute() override;

 protected:
  long processResponse(int statusCode, const platform::Url& finalURL,
                       const platform::HttpHeaders& headers,
                       const std::optional<MimeData>& data) override;

 private:
  std::vector<PlixLocale> locales_;
};
