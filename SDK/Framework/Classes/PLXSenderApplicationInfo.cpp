/*
 * Turns a JSON entry into a sender application value and supplies its hash and its text for logs.
 * The checks sit in fromJSONObject, which logs a rejected entry and returns none; the constructor
 * takes its arguments as they are.
 */
#include "SDK/Framework/Classes/PLXSenderApplicationInfo.h"

#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "SDK/Framework/Classes/PLXValueHashing.h"
#include "platform/core/Format.h"

PLXSenderApplicationInfo::PLXSenderApplicationInfo(std::int32_t platform,
                                                   std::optional<std::string> appIdentifier,
                                                   std::optional<platform::Url> launchURL)
    : platform_(platform),
      appIdentifier_(std::move(appIdentifier)),
      launchURL_(std::move(launchURL)) {}

std::optional<PLXSenderApplicationInfo> PLXSenderApplicationInfo::fromJSONObject(
    const platform::Json& json) {
  if (!json.is_object()) {
    PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__, "Invalid JSON object: %@",
                                                json);
    return std::nullopt;
  }
  // Kept as long until the range check has passed. Narrowing first could turn a large value into a
  // valid one: with a 64-bit long, 4294967297 would become 1.
  const long platform = plx_integerForKey(json, "platform");
  if (platform < 0 || platform > kMaxPlatform) {
    PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__, "Invalid platform: %ld",
                                                platform);
    return std::nullopt;
  }
  // A missing or unparsable URL costs only the URL, and the entry is still returned.
  std::optional<platform::Url> launchURL;
  if (const auto url = plx_stringForKey(json, "url")) launchURL = platform::Url::parse(*url);
  return PLXSenderApplicationInfo(static_cast<std::int32_t>(platform),
                                  plx_stringForKey(json, "package"), std::move(launchURL));
}

std::uint32_t PLXSenderApplicationInfo::hash() const {
  using plx_hashing::hashOf;
  // This is the usual multiply-by-31 chain written out: 506447 is 17 * 31 * 31 * 31, and 961 is 31
  // * 31. With no identifier, no URL and platform 2 the result is 506449. Unsigned arithmetic lets
  // large sums wrap.
  return 506447u + 961u * hashOf(appIdentifier_) + 31u * hashOf(launchURL_) +
         static_cast<std::uint32_t>(platform_);
}

std::string PLXSenderApplicationInfo::description() const {
  return platform::format("<%p:%@> platform: %d, appIdentifier: %@, launchURL: %@",
                          static_cast<const void*>(this), "PLXSenderApplicationInfo", platform_,
                          appIdentifier_, launchURL_);
}
