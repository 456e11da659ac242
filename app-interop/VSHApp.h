#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app-interop/VSHFactoryDelegate.h"
#include "app-interop/VSHMappingObject.h"
#include "app-interop/XCallbackURL.h"
#include "platform/core/Json.h"
#include "platform/core/Url.h"
#include "platform/gfx/Size.h"
#include "platform/system/UrlLauncher.h"

// One app that links can be handed to: its names, priority, store id, tags and icons, and the
// rules that turn a web or mail URL into a URL the app understands. The active rule set is the
// one of the version installed on this machine, as the application object (the launcher) tells.
class VSHApp {
 public:
  // The scheme of App Store pages.
  static constexpr const char* kAppStoreScheme = "itms-apps";

  // An app from a row of the apps list; null when the row has no "AppName" text. Without an
  // application object the app asks the platform's shared launcher; a given one is held weakly.
  static std::shared_ptr<VSHApp> create(const platform::Json& row,
                                        std::vector<std::string> tldList = {},
                                        std::weak_ptr<VSHFactoryDelegate> factory = {},
                                        std::weak_ptr<platform::UrlLauncher> application = {});

  // The host of App Store page URLs (configuration: this platform names no store).
  static void setAppStoreHost(std::string host);
  static std::string appStoreHost();

  // Uses this application object and chooses the active version again.
  void setSharedApplication(std::weak_ptr<platform::UrlLauncher> application);

  const std::string& name() const { return name_; }
  const std::map<std::string, std::string>& localizedNames() const { return localizedNames_; }
  long priority() const { return priority_; }
  bool isSystemApp() const { return systemApp_; }
  const std::optional<std::string>& storeId() const { return storeId_; }
  bool isAuthUserEnabled() const { return authUserEnabled_; }
  bool isVeltraOwnedApp() const { return veltraOwnedApp_; }
  const std::map<std::string, std::string>& appIconURLs() const { return appIconURLs_; }
  const std::set<std::string>& tags() const { return tags_; }
  const std::optional<platform::Json>& additionalData() const { return additionalData_; }
  // The versions in list order, then the default set.
  const std::vector<VSHMappingObject>& mappingAllVersions() const { return mappingAllVersions_; }
  const std::map<std::string, std::vector<VSHURLSchemeMapping>>& activeSchemesMapping() const;

  // The enable flag: true means the app is enabled (offered and usable); true at creation.
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }

  std::string localizedName() const;
  std::string localizedNameForLanguage(const std::string& language) const;

  // "S:" for the first of the app's schemes the machine can open.
  std::optional<platform::Url> appLaunchURL() const;
  // The app URL for a link, with the hashed user id appended when given and the app takes one.
  std::optional<platform::Url> appURLforURL(
      const platform::Url& url, const std::optional<std::string>& hashedUserId = {}) const;
  std::optional<platform::Url> appXCallbackURLforURL(
      const platform::Url& url, const std::optional<std::string>& sourceApp,
      const std::optional<platform::Url>& sourceIconURL,
      const std::optional<platform::Url>& successURL, const std::optional<platform::Url>& errorURL,
      const std::optional<platform::Url>& cancelURL, const VSHQueryParameters& actionParameters,
      const std::optional<std::string>& hashedUserId = {}) const;

  bool hasTag(const std::string& tag) const { return tags_.count(tag) > 0; }
  bool hasAnyOfTags(const std::set<std::string>& tags) const;
  bool canOpenURL(const platform::Url& url) const;
  std::optional<std::string> appStoreURL() const;
  std::optional<std::string> appIconURLWithSize(platform::Size size) const;
  bool openInAppStore() const;
  // Destination schemes of the active rules.
  std::set<std::string> registeredSchemes() const;
  // Registered schemes and the active source schemes.
  std::set<std::string> supportedSchemes() const;
  // Every scheme the app's row names, in any version: the schemes it may be handed.
  std::set<std::string> configuredSchemes() const;
  bool isInstalled() const;
  bool canOpenInAppStore() const { return storeId_ && !storeId_->empty(); }
  bool canBeOpenedWithXCallback() const;
  bool shouldSecureURL(const platform::Url& url, bool forXCallback) const;
  std::string description() const;

  // The URL text with "huid=<escaped id>" added to its query (before any fragment); unchanged
  // without an id.
  static std::string URLStringWithHashedUserId(const std::optional<std::string>& hashedUserId,
                                               const std::string& urlString);
  static std::optional<std::string> hashedUserIdForURL(const platform::Url& url);

  struct Private;
  explicit VSHApp(const Private&);

 private:
  std::shared_ptr<platform::UrlLauncher> application() const;
  bool canOpenScheme(const std::string& scheme) const;
  bool canOpenMapping(const VSHMappingObject& mapping) const;
  void chooseActiveVersion();
  // The schemes of the active rules that lead into the app, in rule order.
  std::vector<std::string> enumeratedSchemes() const;
  std::optional<platform::Url> withHashedUserId(const std::string& text,
                                                const std::optional<std::string>& id) const;
  const std::vector<VSHURLSchemeMapping>* rulesFor(const std::string& scheme) const;

  std::string name_;
  std::map<std::string, std::string> localizedNames_;
  long priority_ = 0;
  bool systemApp_ = false;
  std::optional<std::string> storeId_;
  bool authUserEnabled_ = false;
  bool veltraOwnedApp_ = false;
  std::map<std::string, std::string> appIconURLs_;
  std::set<std::string> tags_;
  std::optional<platform::Json> additionalData_;
  std::vector<VSHMappingObject> mappingAllVersions_;
  std::size_t activeVersion_ = 0;
  bool hidden_ = true;
  std::weak_ptr<platform::UrlLauncher> application_;
  bool hasApplication_ = false;
};
