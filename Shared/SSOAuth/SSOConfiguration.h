/*
 * Holds the options an app chooses before its sign-in service is created, with no locking. The
 * constructor derives sensible defaults from the client ID and the app's bundle, and setters
 * override them one at a time. Setters store their value without checking it or updating other
 * fields, so related values must be kept in step by the caller. Just the callback URL and the
 * library's client are computed from the stored fields, each time they are asked for.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Shared/SSOAuth/SSOCookieManager.h"
#include "Shared/SSOAuth/SSOWebViewProvider.h"
#include "toolbox/VXTHTTPFetcherServiceProtocol.h"

// The settings with which an app creates its sign-in service: its OAuth client, the callback
// URL scheme, language and display name, and switches for the browser roads. Not thread-safe:
// set it up before handing it over.
class SSOConfiguration {
 public:
  using WillOpenURLBlock = std::function<void(const std::string& url)>;

  // Becomes the part before the dot in libraryClientID() while the test-staging switch is off; the
  // next constant replaces it when the switch is on.
  static constexpr const char* kLibraryProjectNumber = "305918274466";
  static constexpr const char* kTestStagingProjectNumber = "582047139620";
  // Settings (see VXTOAuth2Settings) of the library's own clients.
  static constexpr const char* kClientDomainSuffixSetting = "SSOClientIDDomainSuffix";
  // Used when the suffix setting is not configured.
  static constexpr const char* kDefaultClientDomainSuffix = "apps.veltra.com";
  // The name of a setting, not the secret itself; libraryClientSecret() looks it up on each call.
  static constexpr const char* kLibraryClientSecretSetting = "SSOLibraryClientSecret";
  static constexpr const char* kTestStagingClientSecretSetting = "SSOTestStagingClientSecret";

  // Derives the application identifier, display name, callback scheme and language.
  SSOConfiguration(std::string clientID, std::string clientSecret);

  // Starts as the main bundle's identifier and may be none.
  const std::optional<std::string>& applicationIdentifier() const { return applicationIdentifier_; }
  void setApplicationIdentifier(std::optional<std::string> value) {
    applicationIdentifier_ = std::move(value);
  }
  const std::string& clientID() const { return clientID_; }
  // Does not touch the callback scheme, which was derived from the constructor's client ID. After
  // changing the ID, set the scheme too if the two should still correspond.
  void setClientID(std::string value) { clientID_ = std::move(value); }
  const std::string& clientSecret() const { return clientSecret_; }
  void setClientSecret(std::string value) { clientSecret_ = std::move(value); }
  // None when the bundle gives no usable display name, so callers need to cope without one.
  const std::optional<std::string>& shortAppName() const { return shortAppName_; }
  void setShortAppName(std::optional<std::string> value) { shortAppName_ = std::move(value); }
  const std::optional<std::string>& schemeForAuthenticationCallback() const {
    return schemeForAuthenticationCallback_;
  }
  // Passing none makes callbackURLString() return none as well; a scheme "myapp" makes it
  // "myapp:/authCallback".
  void setSchemeForAuthenticationCallback(std::optional<std::string> value) {
    schemeForAuthenticationCallback_ = std::move(value);
  }
  // The first of the user's preferred languages at construction, or none if that list was empty; a
  // later change of the system language is not picked up.
  const std::optional<std::string>& languageCode() const { return languageCode_; }
  void setLanguageCode(std::optional<std::string> value) { languageCode_ = std::move(value); }

  // This switch and those below it up to forceQuitForExternalFlow are merely stored: no method of
  // this class acts on them, so their effect lies with whoever reads the configuration.
  bool requiresSignIn() const { return requiresSignIn_; }
  void setRequiresSignIn(bool value) { requiresSignIn_ = value; }
  bool omitAppNameSingleAppSignOut() const { return omitAppNameSingleAppSignOut_; }
  void setOmitAppNameSingleAppSignOut(bool value) { omitAppNameSingleAppSignOut_ = value; }
  bool disableUnfilteredIdentities() const { return disableUnfilteredIdentities_; }
  void setDisableUnfilteredIdentities(bool value) { disableUnfilteredIdentities_ = value; }
  bool forceExternalBrowserForInitialLogin() const { return forceExternalBrowserForInitialLogin_; }
  void setForceExternalBrowserForInitialLogin(bool value) {
    forceExternalBrowserForInitialLogin_ = value;
  }
  bool forceExternalBrowserForSelection() const { return forceExternalBrowserForSelection_; }
  void setForceExternalBrowserForSelection(bool value) {
    forceExternalBrowserForSelection_ = value;
  }
  bool forceUsingAmbrel() const { return forceUsingAmbrel_; }
  void setForceUsingAmbrel(bool value) { forceUsingAmbrel_ = value; }
  bool forceQuitForExternalFlow() const { return forceQuitForExternalFlow_; }
  void setForceQuitForExternalFlow(bool value) { forceQuitForExternalFlow_ = value; }
  // Picks the library client of the test-staging servers.
  bool useZirkTestStaging() const { return useZirkTestStaging_; }
  // Switches the library's client ID and secret together, as both check the flag when called; a
  // value fetched earlier keeps its old environment.
  void setUseZirkTestStaging(bool value) { useZirkTestStaging_ = value; }

  const std::shared_ptr<VXTHTTPFetcherServiceProtocol>& fetcherService() const {
    return fetcherService_;
  }
  // The configuration shares ownership and so keeps the service alive, unlike
  // SSOAuthorizationImpl, which holds it weakly.
  void setFetcherService(std::shared_ptr<VXTHTTPFetcherServiceProtocol> service) {
    fetcherService_ = std::move(service);
  }
  // The sign-in page's web view comes from the provider when there is one.
  const std::shared_ptr<SSOWebViewProvider>& webViewProvider() const { return webViewProvider_; }
  void setWebViewProvider(std::shared_ptr<SSOWebViewProvider> provider) {
    webViewProvider_ = std::move(provider);
  }
  const std::shared_ptr<SSOCookieManager>& cookieManager() const { return cookieManager_; }
  void setCookieManager(std::shared_ptr<SSOCookieManager> manager) {
    cookieManager_ = std::move(manager);
  }
  // Called with the URL before the service opens one.
  const WillOpenURLBlock& willOpenURLBlock() const { return willOpenURLBlock_; }
  // May be left empty. Test the block before calling it, since an empty std::function throws when
  // invoked.
  void setWillOpenURLBlock(WillOpenURLBlock block) { willOpenURLBlock_ = std::move(block); }
  const std::map<std::string, std::string>& additionalAuthorizationParameters() const {
    return additionalAuthorizationParameters_;
  }
  // Replaces the whole map rather than merging; to add one parameter, copy the current map, extend
  // it and set it again.
  void setAdditionalAuthorizationParameters(std::map<std::string, std::string> parameters) {
    additionalAuthorizationParameters_ = std::move(parameters);
  }

  // "<scheme>:/authCallback"; none without a scheme.
  std::optional<std::string> callbackURLString() const;
  // The sign-in library's own OAuth client, of the normal or the test-staging servers.
  std::string libraryClientID() const;
  // From the settings; none when not configured.
  std::optional<std::string> libraryClientSecret() const;

 private:
  std::optional<std::string> applicationIdentifier_;
  // Declared before the fields derived later, and read in the constructor's body in place of the
  // parameter, which has been moved from.
  std::string clientID_;
  std::string clientSecret_;
  std::optional<std::string> shortAppName_;
  // Optional by type, though the constructor gives it a value; it becomes none through its setter.
  std::optional<std::string> schemeForAuthenticationCallback_;
  std::optional<std::string> languageCode_;
  // The switches all start as false, so an app turns on just what it needs.
  bool requiresSignIn_ = false;
  bool omitAppNameSingleAppSignOut_ = false;
  bool disableUnfilteredIdentities_ = false;
  bool forceExternalBrowserForInitialLogin_ = false;
  bool forceExternalBrowserForSelection_ = false;
  bool forceUsingAmbrel_ = false;
  bool forceQuitForExternalFlow_ = false;
  bool useZirkTestStaging_ = false;
  // Null until set, like the provider and the cookie manager below, so readers must check before
  // use.
  std::shared_ptr<VXTHTTPFetcherServiceProtocol> fetcherService_;
  std::shared_ptr<SSOWebViewProvider> webViewProvider_;
  std::shared_ptr<SSOCookieManager> cookieManager_;
  WillOpenURLBlock willOpenURLBlock_;
  std::map<std::string, std::string> additionalAuthorizationParameters_;
};
