#pragma once

#include <optional>
#include <string>

#include "platform/core/Url.h"
#include "platform/core/UserDefaults.h"

// The places web service's two request addresses. The API key is a setting (user defaults key
// kAPIKeyDefaultsKey), never part of the program; each value is escaped on its own, so typed
// text can't add parameters. Addresses carry the key: log description() instead.
class HalcrestPlacesRequests {
 public:
  static constexpr const char* kAPIKeyDefaultsKey = "HalcrestPlacesAPIKey";
  static constexpr const char* kHostDefaultsKey = "HalcrestPlacesHost";
  static constexpr const char* kDefaultHost = "maps.veltraapis.com";

  HalcrestPlacesRequests(std::string host, std::optional<std::string> apiKey);
  // From the settings; none without an API key or with a host setting that is not a host.
  static std::optional<HalcrestPlacesRequests> fromDefaults(const platform::UserDefaults& defaults);
  // A host name or address, with an optional port: all that the setting may hold.
  static bool isHost(const std::string& host);

  platform::Url autocompleteURL(const std::string& input, const std::string& language) const;
  platform::Url placeDetailsURL(const std::string& placeID, const std::string& language) const;
  // An address as it may be logged: the key's value replaced.
  std::string description(const platform::Url& url) const;

 private:
  platform::Url makeURL(const std::string& path, const std::string& query) const;

  std::string host_;
  std::string apiKey_;
};
