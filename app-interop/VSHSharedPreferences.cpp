/*
 * Keeps one numeric browser preference in a named pasteboard as a small JSON object, with the time
 * of its last change beside it.
 */
#include "app-interop/VSHSharedPreferences.h"

#include "platform/core/Clock.h"
#include "platform/core/SharedInstance.h"

std::shared_ptr<VSHSharedPreferences> VSHSharedPreferences::sharedInstance() {
  static platform::SharedInstance<VSHSharedPreferences> instance;
  return instance.get([] { return std::make_shared<VSHSharedPreferences>(); });
}

VSHSharedPreferences::VSHSharedPreferences(std::string directory)
    : ambrelPasteboardManager_(kAmbrelPasteboardName, std::move(directory)) {}

long VSHSharedPreferences::openInAmbrelPreference() {
  const auto version = ambrelPasteboardManager_.objectForKey(kVersionKey);
  // Missing or malformed data reads as 0, so callers cannot tell it from a stored 0.
  if (!version || !version->is_object()) return 0;
  const auto it = version->find(kOpenInAmbrelKey);
  return it != version->end() && it->is_number() ? it->get<long>() : 0;
}

void VSHSharedPreferences::setOpenInAmbrelPreference(long preference) {
  // The object is built afresh, so other members stored under the same key are dropped on each
  // write.
  platform::Json version = platform::Json::object();
  version[kOpenInAmbrelKey] = preference;
  version["LastChangeTimestamp"] = platform::Clock::shared()->now();
  ambrelPasteboardManager_.setObject(std::move(version), kVersionKey);
}

void VSHSharedPreferences::removeAmbrelPasteboard() {
  ambrelPasteboardManager_.removePasteboard();
}

std::string VSHSharedPreferences::description() {
  return "Ambrel Preferences:\n" + ambrelPasteboardManager_.description() + "\n";
}
