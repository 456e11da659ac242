/*
 * Builds the web addresses for city suggestions and for the details of one place. Settings become
 * an object only if there is a key and the host passes isHost; both addresses then go through
 * makeURL, which joins host, path and already escaped arguments. The log form depends on the same
 * escaping, since it finds the key by rebuilding its argument.
 */
#include "idle-screen/HalcrestPlacesRequests.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Assert.h"
#include "toolbox/VXTNSStringURLArgumentsAdditions.h"

namespace {

// Escapes the value but not the name, so names must be plain literals. A typed "a&b" under input
// becomes input=a%26b and stays one parameter.
std::string argument(const std::string& name, const std::string& value) {
  return name + "=" + vxt_stringByEscapingForURLArgument(value);
}

}  // namespace

// Takes the host unchecked; fromDefaults is the route that tests it first. A missing key is stored
// as an empty string.
HalcrestPlacesRequests::HalcrestPlacesRequests(std::string host, std::optional<std::string> apiKey)
    : host_(std::move(host)), apiKey_(apiKey.value_or("")) {}

bool HalcrestPlacesRequests::isHost(const std::string& host) {
  // A host with an optional port, nothing that would add a path, query or credentials.
  const bool plain = std::all_of(host.begin(), host.end(), [](unsigned char c) {
    // Brackets and colons admit IPv6 addresses such as [::1]:8080. The unsigned char parameter
    // matters, as isalnum is undefined for negative values.
    return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
  });
  // all_of is true for an empty string, so an empty host is left for the tests on the parsed
  // address to refuse.
  const auto url = plain ? platform::Url::parse("https://" + host + "/") : std::nullopt;
  return url && !url->host().empty() && url->path() == "/";
}

std::optional<HalcrestPlacesRequests> HalcrestPlacesRequests::fromDefaults(
    const platform::UserDefaults& defaults) {
  const auto key = defaults.stringForKey(kAPIKeyDefaultsKey);
  if (!key || key->empty()) return std::nullopt;
  // The default replaces an absent setting only; one that is present but empty goes on to isHost.
  auto host = defaults.stringForKey(kHostDefaultsKey).value_or(kDefaultHost);
  if (!isHost(host)) return std::nullopt;
  return HalcrestPlacesRequests(std::move(host), key);
}

platform::Url HalcrestPlacesRequests::makeURL(const std::string& path,
                                              const std::string& query) const {
  const auto url = platform::Url::parse("https://" + host_ + path + "?" + query);
  PLATFORM_ASSERT(url.has_value(), "The places host makes no URL");
  return *url;
}

platform::Url HalcrestPlacesRequests::autocompleteURL(const std::string& input,
                                                      const std::string& language) const {
  return makeURL("/maps/api/place/autocomplete/json",
                 argument("input", input) + "&" + argument("types", "(cities)") + "&" +
                     argument("language", language) + "&" + argument("key", apiKey_));
}

platform::Url HalcrestPlacesRequests::placeDetailsURL(const std::string& placeID,
                                                      const std::string& language) const {
  return makeURL("/maps/api/place/details/json", argument("placeid", placeID) + "&" +
                                                     argument("language", language) + "&" +
                                                     argument("key", apiKey_));
}

std::string HalcrestPlacesRequests::description(const platform::Url& url) const {
  auto text = url.description();
  // The address holds the key in escaped form, so a search for the raw key would miss any key with
  // escaped characters.
  const auto key = argument("key", apiKey_);
  if (const auto at = text.find(key); at != std::string::npos && !apiKey_.empty())
    text.replace(at, key.size(), "key=<redacted>");
  return text;
}
