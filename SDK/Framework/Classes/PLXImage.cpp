/*
 * Turns an image reference into JSON and back, refusing input without a usable URL or with a
 * negative size. Both readers check the sizes before they call the constructor, because the
 * constructor treats a negative size as a programming error and asserts. They differ in that
 * fromJSONObject logs the reason for a refusal and decode returns none silently.
 */
#include "SDK/Framework/Classes/PLXImage.h"

#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "SDK/Framework/Classes/PLXValueHashing.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"

namespace {

std::optional<platform::Url> urlForKey(const platform::Json& json, std::string_view key) {
  const auto text = plx_stringForKey(json, key);
  // A missing text and a text that is no URL both end as none, so callers need a single check.
  return text ? platform::Url::parse(*text) : std::nullopt;
}

}  // namespace

PLXImage::PLXImage(platform::Url URL, long width, long height)
    : URL_(std::move(URL)), width_(width), height_(height) {
  PLATFORM_ASSERT(width >= 0 && height >= 0, "width and height must be non-negative");
}

std::optional<PLXImage> PLXImage::fromJSONObject(const platform::Json& json) {
  auto& logger = PLXLogger::sharedInstance();
  if (!json.is_object()) {
    logger.logFromFunction(__PRETTY_FUNCTION__, "Invalid JSON object: %@", json);
    return std::nullopt;
  }
  auto url = urlForKey(json, "url");
  if (!url) {
    logger.logFromFunction(__PRETTY_FUNCTION__,
                           "Invalid JSON object; URL not present or invalid: %@", json);
    return std::nullopt;
  }
  const long width = plx_integerForKey(json, "width");
  const long height = plx_integerForKey(json, "height");
  if (width < 0 || height < 0) {
    // A device's bad sizes must not stop the program.
    logger.logFromFunction(__PRETTY_FUNCTION__, "Invalid JSON object: %@", json);
    return std::nullopt;
  }
  return PLXImage(std::move(*url), width, height);
}

platform::Json PLXImage::JSONObject() const {
  return {{"url", URL_.absoluteString()}, {"width", width_}, {"height", height_}};
}

std::optional<PLXImage> PLXImage::decode(const platform::Json& archive) {
  auto url = urlForKey(archive, "url");
  const long width = plx_integerForKey(archive, "width");
  const long height = plx_integerForKey(archive, "height");
  if (!url || width < 0 || height < 0) return std::nullopt;
  return PLXImage(std::move(*url), width, height);
}

std::uint32_t PLXImage::hash() const {
  // Equals 31-based chaining from 17 over URL, width and height: 17 * 31 * 31 * 31 is 506447 and
  // 31 * 31 is 961. Unsigned arithmetic wraps on overflow, and the fields are those operator==
  // compares, so a new field must be added here too.
  return 506447u + 961u * plx_hashing::hashOf(URL_) + 31u * static_cast<std::uint32_t>(width_) +
         static_cast<std::uint32_t>(height_);
}

std::string PLXImage::description() const {
  return platform::format("<%p:%@> url: %@, width: %ld, height: %ld",
                          static_cast<const void*>(this), "PLXImage", URL_.absoluteString(), width_,
                          height_);
}
