#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app-interop/VSHActionSheet.h"
#include "app-interop/VSHActionSheetDelegate.h"
#include "app-interop/VSHApp.h"
#include "app-interop/VSHOpenInAppControllerConfig.h"
#include "app-interop/VSHOpenInAppControllerDelegate.h"
#include "app-interop/VSHOpenInAppPresenter.h"
#include "app-interop/VSHSchemeFilteredLauncher.h"
#include "app-interop/VSHShortURLExpanderProtocol.h"
#include "platform/core/NotificationToken.h"

// Decides which known apps can take a link, offers them in a menu, builds the URL that hands the
// link to the chosen app (an app URL or an x-callback URL), optionally swaps it for a one-time
// secure URL, and opens it. Only http, https and the schemes that the apps list names are ever
// handed to the launcher. Main thread.
//
// Link queries and hand-overs first pass the link through the short-URL expander when one is
// set, so they answer through a completion: at once when no lookup is needed, else when the
// expander calls back.
class VSHOpenInAppController : public VSHActionSheetDelegate,
                               public std::enable_shared_from_this<VSHOpenInAppController> {
 public:
  using Apps = std::vector<std::shared_ptr<VSHApp>>;
  using AppsCompletion = std::function<void(const Apps& apps)>;
  using OpenCompletion = std::function<void(bool opened)>;
  using AppFilter = std::function<bool(const VSHApp& app, bool& stop)>;

  static constexpr const char* kAppsListName = "VSHAppsList";
  static constexpr const char* kTLDListName = "VSHTLDsList";
  static constexpr const char* kResourcesBundleName = "RoutanaKitResources";
  static constexpr const char* kStringTable = "RoutanaKit";

  // The lists "VSHAppsList.plist" and "VSHTLDsList.plist" of the main bundle, else of its
  // "RoutanaKitResources.bundle"; without an application object the platform's launcher.
  static std::shared_ptr<VSHOpenInAppController> create(
      std::shared_ptr<platform::UrlLauncher> sharedApplication = nullptr);
  // Lists read from property-list files; a file that can't be read is an empty list.
  static std::shared_ptr<VSHOpenInAppController> createWithAppsListFile(
      const std::optional<std::filesystem::path>& appsListFile,
      const std::optional<std::filesystem::path>& tldListFile = std::nullopt,
      std::shared_ptr<platform::UrlLauncher> sharedApplication = nullptr);
  // The designated form: rows of the apps list, the TLD texts, the maker of rule patterns (none:
  // each rule compiles its own) and the application object.
  static std::shared_ptr<VSHOpenInAppController> createWithAppsList(
      const platform::Json& appsList, const platform::Json& tldList = platform::Json::array(),
      std::weak_ptr<VSHFactoryDelegate> factoryDelegate = {},
      std::shared_ptr<platform::UrlLauncher> sharedApplication = nullptr);
  ~VSHOpenInAppController() override;

  // Queries.
  const Apps& apps() const { return apps_; }
  const std::shared_ptr<VSHApp>& systemApp() const { return systemApp_; }
  const std::map<std::string, Apps>& schemesMapping() const { return schemesMapping_; }
  std::shared_ptr<VSHApp> appWithName(const std::string& name) const;
  // Enabled, user-allowed apps that can take the link, highest priority first.
  void knownAppsForURL(const platform::Url& url, AppsCompletion completion);
  // The same, installed apps only.
  void availableAppsForURL(const platform::Url& url, AppsCompletion completion);
  Apps filteredAppsWithBlock(const AppFilter& filter) const;
  bool isAppInstalled(const VSHApp& app) const;
  bool canOpenInAppStore(const VSHApp& app) const;
  static std::optional<std::string> hashedUserIdForURL(const platform::Url& url);
  // The receiving side of a secure URL: *url starts as the secure URL and becomes the real one
  // when the shared entry's token and sender match; true only then.
  static bool originalURL(platform::Url* url, const platform::Url& secureURL,
                          const std::string& sourceApplication);

  // Actions; each tells whether a URL was opened.
  bool openApp(const VSHApp& app);
  void openURL(const platform::Url& url, const std::shared_ptr<VSHApp>& app,
               const std::optional<std::string>& hashedUserId, OpenCompletion completion);
  void openURL(const platform::Url& url, const std::shared_ptr<VSHApp>& app,
               const std::optional<platform::Url>& successURL,
               const std::optional<platform::Url>& errorURL,
               const std::optional<platform::Url>& cancelURL,
               const std::optional<platform::Url>& sourceIconURL,
               const VSHQueryParameters& actionParameters,
               const std::optional<std::string>& hashedUserId, OpenCompletion completion);
  // The x-callback hand-over with the stored return addresses and parameters; false without
  // trying while x-callback is off.
  void openURLWithXCallbackURLInApp(const platform::Url& url, const std::shared_ptr<VSHApp>& app,
                                    const std::optional<std::string>& hashedUserId,
                                    OpenCompletion completion);
  bool openInAppStore(const VSHApp& app);
  // The delegate's answer when it opens URLs, else the launcher's; false for none and for URLs
  // of schemes the apps list does not name, with the launcher's reason in error when one is
  // given (the delegate gives none).
  bool openURL(const std::optional<platform::Url>& url, platform::Error* error = nullptr);

  // Settings.
  void configure(const VSHOpenInAppControllerConfig& config);
  void setXSuccessURL(std::optional<platform::Url> successURL,
                      std::optional<platform::Url> errorURL, std::optional<platform::Url> cancelURL,
                      std::optional<platform::Url> sourceIconURL);
  // An empty value is stored as the null marker: the bare key.
  void addXCallbackActionParameter(const std::string& key, const std::optional<std::string>& value);
  void clearXCallbackActionParameters() { xActionParameters_.clear(); }
  void setShortURLExpander(std::shared_ptr<VSHShortURLExpanderProtocol> expander) {
    shortURLExpander_ = std::move(expander);
  }
  void setDelegate(std::weak_ptr<VSHOpenInAppControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // The platform's action sheet and the toolkit's alert unless replaced.
  void setPresenter(std::shared_ptr<VSHOpenInAppPresenter> presenter) {
    presenter_ = std::move(presenter);
  }

  bool useXCallbackURL() const { return useXCallbackURL_; }
  void setUseXCallbackURL(bool value) { useXCallbackURL_ = value; }
  const std::optional<std::string>& xSourceApp() const { return xSourceApp_; }
  void setXSourceApp(std::optional<std::string> value) { xSourceApp_ = std::move(value); }
  const VSHQueryParameters& xActionParameters() const { return xActionParameters_; }
  const std::optional<std::string>& hashedUserId() const { return hashedUserId_; }
  void setHashedUserId(std::optional<std::string> value) { hashedUserId_ = std::move(value); }
  bool showsMenuForSingleApp() const { return showsMenuForSingleApp_; }
  void setShowsMenuForSingleApp(bool value) { showsMenuForSingleApp_ = value; }
  bool allowsAppsDownload() const { return allowsAppsDownload_; }
  void setAllowsAppsDownload(bool value) { allowsAppsDownload_ = value; }
  bool disableSecureURLs() const { return disableSecureURLs_; }
  void setDisableSecureURLs(bool value) { disableSecureURLs_ = value; }
  bool isSecureURLActive() const { return isSecureURLActive_; }

  // Menu. Tags (none: no filter) keep the apps that have one of them.
  void presentOpenInMenuForURL(const platform::Url& url,
                               const std::optional<std::set<std::string>>& tags,
                               const VSHMenuAnchor& anchor);
  void dismissMenuAnimated(bool animated);
  const std::optional<platform::Url>& currentURL() const { return currentURL_; }
  const Apps& currentApps() const { return currentApps_; }
  void actionSheetClickedButtonAtIndex(VSHActionSheet& actionSheet, int buttonIndex) override;
  void actionSheetCancel(VSHActionSheet& actionSheet) override;

  // Rebuilds the table of schemes to apps.
  void updateSchemesMapping();
  // Clears this app's secure-URL entry when one was handed out (on each return to the foreground).
  void clearSecureURLEntry();

  struct Private;
  VSHOpenInAppController(const Private&, std::shared_ptr<platform::UrlLauncher> application);

 private:
  void load(const platform::Json& appsList, const platform::Json& tldList,
            std::weak_ptr<VSHFactoryDelegate> factoryDelegate);
  void observeNotifications();
  // Runs next with the expanded link, when an expander is set.
  void withExpandedURL(const platform::Url& url, std::function<void(const platform::Url&)> next);
  Apps knownAppsForExpandedURL(const platform::Url& url) const;
  bool openExpandedURL(const platform::Url& url, const VSHApp& app,
                       const std::optional<std::string>& hashedUserId);
  bool openExpandedURLWithXCallback(const platform::Url& url, const VSHApp& app,
                                    const std::optional<platform::Url>& successURL,
                                    const std::optional<platform::Url>& errorURL,
                                    const std::optional<platform::Url>& cancelURL,
                                    const std::optional<platform::Url>& sourceIconURL,
                                    const VSHQueryParameters& actionParameters,
                                    const std::optional<std::string>& hashedUserId);
  bool openTarget(const platform::Url& link, platform::Url target, const VSHApp& app,
                  bool forXCallback);
  void prepareMenu(const platform::Url& url, const std::optional<std::set<std::string>>& tags,
                   const Apps& apps);
  void showPreparedMenu(const VSHMenuAnchor& anchor);
  void dropMenu();
  void openCurrentURL(const platform::Url& url, const std::shared_ptr<VSHApp>& app);
  void reportErrorOpeningURL(const platform::Url& url);
  std::string localizedString(const std::string& key, const std::string& defaultValue) const;

  std::shared_ptr<platform::UrlLauncher> sharedApplication_;
  std::shared_ptr<VSHSchemeFilteredLauncher> launcher_;
  Apps apps_;
  std::shared_ptr<VSHApp> systemApp_;
  std::map<std::string, Apps> schemesMapping_;
  std::shared_ptr<VSHShortURLExpanderProtocol> shortURLExpander_;
  std::weak_ptr<VSHOpenInAppControllerDelegate> delegate_;
  std::shared_ptr<VSHOpenInAppPresenter> presenter_;

  std::shared_ptr<VSHActionSheet> actionSheet_;
  std::optional<platform::Url> currentURL_;
  Apps currentApps_;

  bool useXCallbackURL_ = false;
  std::optional<std::string> xSourceApp_;
  std::optional<platform::Url> xSourceIconURL_;
  std::optional<platform::Url> xSuccessURL_;
  std::optional<platform::Url> xErrorURL_;
  std::optional<platform::Url> xCancelURL_;
  VSHQueryParameters xActionParameters_;
  std::optional<std::string> hashedUserId_;
  bool showsMenuForSingleApp_ = true;
  bool allowsAppsDownload_ = false;
  bool disableSecureURLs_ = false;
  bool isSecureURLActive_ = false;

  platform::NotificationToken foregroundToken_;
  platform::NotificationToken preferencesToken_;
};
