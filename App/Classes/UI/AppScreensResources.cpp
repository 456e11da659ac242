/*
 * Looks texts up in a string table of their own, apart from the main table that AppLocalizedString
 * reads.
 */
#include "App/Classes/UI/AppScreensResources.h"

#include "platform/core/Bundle.h"
#include "platform/core/Format.h"

namespace {
// The table name handed to the bundle's lookup.
constexpr const char* kTable = "AppScreens";
}  // namespace

std::string AppScreensString(const std::string& key) {
  return platform::Bundle::main().localizedString(key, {}, kTable);
}

std::string AppScreensFormat(const std::string& key, const std::string& value) {
  return platform::format(AppScreensString(key), value);
}
