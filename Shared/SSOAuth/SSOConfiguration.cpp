/*
 * Derives an app's sign-in settings from its bundle, locale and client ID, and computes the
 * callback URL and the library's own client on request. The constructor fills in defaults that the
 * setters may later replace. The computed values are not cached, so they follow later changes.
 */
#include "Shared/SSOAuth/SSOConfiguration.h"

#include "oauth2/VXTOAuth2Settings.h"
#include "platform/core/Bundle.h"
#include "platform/core/Locale.h"

namespace {

constexpr const char* kDisplayNameKey = "CFBundleDisplayName";

std::optional<std::string> displayName() {
  const auto& bundle = platform::Bundle::main();
  const auto fromInfo = bundle.infoString(kDisplayNameKey);
  const std::string localized =
      bundle.localizedString(kDisplayNameKey, fromInfo.value_or(""), "InfoPlist");
  // A lookup that merely echoes the key means no name was found, unless the bundle's info really
  // has an entry.
  if (localized.empty() || (localized == kDisplayNameKey && !fromInfo)) return std::nullopt;
  return localized;
}

}  // namespace

SSOConfiguration::SSOConfiguration(std::string clientID, std::string clientSecret)
    : applicationIdentifier_(platform::Bundle::main().bundleIdentifier()),
      clientID_(std::move(clientID)),
      clientSecret_(std::move(clientSecret)),
      shortAppName_(displayName()) {
  // Takes the client ID up to its first dot: "123-abc.example" ends the scheme in "123-abc".
  // Without a dot, find() gives npos and substr() keeps the whole ID.
  schemeForAuthenticationCallback_ = "com.veltra.sso." + clientID_.substr(0, clientID_.find('.'));
  const auto languages = platform::Locale::preferredLanguages();
  if (!languages.empty()) languageCode_ = languages.front();
}

std::optional<std::string> SSOConfiguration::callbackURLString() const {
  if (!schemeForAuthenticationCallback_) return std::nullopt;
  return *schemeForAuthenticationCallback_ + ":/authCallback";
}

std::string SSOConfiguration::libraryClientID() const {
  const std::string suffix =
      VXTOAuth2Settings::stringForKey(kClientDomainSuffixSetting, kDefaultClientDomainSuffix);
  // Project number, dot, suffix; the suffix comes from the settings, or else the default.
  return std::string(useZirkTestStaging_ ? kTestStagingProjectNumber : kLibraryProjectNumber) +
         "." + suffix;
}

std::optional<std::string> SSOConfiguration::libraryClientSecret() const {
  return VXTOAuth2Settings::stringForKey(useZirkTestStaging_ ? kTestStagingClientSecretSetting
                                                             : kLibraryClientSecretSetting);
}
