#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Shared/SSOAuth/SSOConfiguration.h"
#include "platform/core/Error.h"
#include "platform/net/UrlRequest.h"
#include "toolbox/VXTHTTPFetcher.h"

// The single sign-on service of the app.
class SSOService {
 public:
  static constexpr const char* kFetcherPropertyKey = "SSOFetcher";
  // The sign-in library's word in the user agent.
  static constexpr const char* kLibraryAgentTag = "veltrasso/1.0";

  // The keychain's generated identifier of this device.
  static std::string deviceIdentifier();
  // A fetcher of the configuration's fetcher service (with no authorizer), else a plain one,
  // marked as the sign-in's, with the sign-in's user agent.
  static std::shared_ptr<VXTHTTPFetcher> fetcherWithRequest(
      const std::optional<platform::UrlRequest>& request,
      const std::shared_ptr<SSOConfiguration>& configuration);
  static bool isSSOFetcher(const VXTHTTPFetcher& fetcher);
  // "com.veltra.sso" -204, no user info.
  static platform::Error errorForCancel();
};
