#include "idle-screen/HalcrestPlacesRequests.h"

#include "platform/core/Assert.h"
#include "toolbox/VXTNSStringURLArgumentsAdditions.h"

namespace {

std::string argument(const std::string& name, const std::string& value) {
  return name + "=" + vxt_stringByEscapingForURLArgument(value);
}

}  // namespace

HalcrestPlacesRequests::HalcrestPlacesRequests(std::string host, std::optional<std::string> apiKey)
    : host_(std::move(host)), apiKey_(apiKey.value_or("")) {}

std::optional<HalcrestPlacesRequests> HalcrestPlacesRequests::fromDefaults(
    const platform::UserDefaults& defaults) {
  const auto key = defaults.stringForKey(kAPIKeyDefaultsKey);
  if (!key || key->empty()) return std::nullopt;
  return HalcrestPlacesRequests(defaults.stringForKey(kHostDefaultsKey).value_or(kDefaultHost),
                                key);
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
  const auto key = argument("key", apiKey_);
  if (const auto at = text.find(key); at != std::string::npos && !apiKey_.empty())
    text.replace(at, key.size(), "key=<redacted>");
  return text;
}
