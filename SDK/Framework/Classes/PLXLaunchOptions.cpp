/*
 * Holds the launch settings and converts them to and from a JSON archive. The shorter constructors
 * delegate to the fullest one and fill in the user's preferred language, which is read once, at
 * construction.
 */
#include "SDK/Framework/Classes/PLXLaunchOptions.h"

#include "SDK/Framework/Classes/PLXLocaleAdditions.h"
#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "SDK/Framework/Classes/PLXValueHashing.h"
#include "platform/core/Format.h"

PLXLaunchOptions::PLXLaunchOptions() : PLXLaunchOptions(false) {}

PLXLaunchOptions::PLXLaunchOptions(bool relaunchIfRunning)
    : PLXLaunchOptions(plx_preferredLanguageCode(), relaunchIfRunning) {}

PLXLaunchOptions::PLXLaunchOptions(std::optional<std::string> languageCode, bool relaunchIfRunning)
    : languageCode_(std::move(languageCode)), relaunchIfRunning_(relaunchIfRunning) {}

platform::Json PLXLaunchOptions::encode() const {
  platform::Json archive = platform::Json::object();
  plx_setStringValue(archive, languageCode_, "languageCode");
  plx_setBoolValue(archive, relaunchIfRunning_, "relaunchIfRunning");
  return archive;
}

std::optional<PLXLaunchOptions> PLXLaunchOptions::decode(const platform::Json& archive) {
  if (!archive.is_object()) return std::nullopt;
  // Uses the full constructor, so an archive without a language gives options without one; the
  // shorter constructors would put in the preferred language, and an encoded object would not come
  // back equal.
  return PLXLaunchOptions(plx_stringForKey(archive, "languageCode"),
                          plx_boolForKey(archive, "relaunchIfRunning"));
}

std::uint32_t PLXLaunchOptions::hash() const {
  // The constant is 17 * 31 * 31, so this is 31-based chaining from 17 over the language and then
  // the flag, which adds 1 or 0.
  return 31u * plx_hashing::hashOf(languageCode_) + (relaunchIfRunning_ ? 1u : 0u) + 16337u;
}

std::string PLXLaunchOptions::description() const {
  return platform::format("<%p:%@> languageCode: %@, relaunchIfRunning: %d",
                          static_cast<const void*>(this), "PLXLaunchOptions", languageCode_,
                          relaunchIfRunning_);
}
