#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oauth2/VXTOAuth2Authentication.h"
#include "oauth2/VXTOAuth2SignIn.h"
#include "platform/core/Error.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpCookie.h"
#include "platform/net/UrlRequest.h"
#include "platform/security/Keychain.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "toolbox/VXTCookieStorage.h"

inline constexpr const char* kVXTOAuth2WebViewStartedLoadingNotification =
    "kVXTOAuth2WebViewStartedLoading";
inline constexpr const char* kVXTOAuth2WebViewStoppedLoadingNotification =
    "kVXTOAuth2WebViewStoppedLoading";
inline constexpr const char* kVXTOAuth2CookiesWillSwapOutNotification =
    "kVXTOAuth2CookiesWillSwapOut";
inline constexpr const char* kVXTOAuth2CookiesDidSwapInNotification = "kVXTOAuth2CookiesDidSwapIn";
// User info: the web view (std::shared_ptr<platform::WebView>) and the kind of stop (std::string).
inline constexpr const char* kVXTOAuth2WebViewKey = "kVXTOAuth2WebViewKey";
inline constexpr const char* kVXTOAuth2WebViewStopKindKey = "kVXTOAuth2WebViewStopKindKey";
inline constexpr const char* kVXTOAuth2WebViewFinished = "finished";
inline constexpr const char* kVXTOAuth2WebViewFailed = "failed";
inline constexpr const char* kVXTOAuth2WebViewCancelled = "cancelled";

// The kind of sign-in a screen runs: how it is made, and that kind's standard authentication and
// authorisation page.
struct VXTOAuth2SignInKind {
  using Make = std::function<std::shared_ptr<VXTOAuth2SignIn>(
      std::shared_ptr<VXTOAuth2Authentication> authentication,
      std::optional<platform::Url> authorizationURL,
      VXTOAuth2SignIn::WebRequestHandler webRequestHandler,
      VXTOAuth2SignIn::FinishedHandler finishedHandler)>;
  using StandardAuthentication = std::function<std::shared_ptr<VXTOAuth2Authentication>(
      const std::optional<std::string>& scope, const std::optional<std::string>& clientID,
      const std::optional<std::string>& clientSecret)>;

  // VXTOAuth2SignIn itself.
  static VXTOAuth2SignInKind plain();

  Make make;
  StandardAuthentication standardAuthentication;
  std::function<std::optional<platform::Url>()> authorizationURL;
};

// The screen that shows an OAuth 2 authorisation page in a web view and drives its sign-in with
// what the page does: navigations, titles, cookies and load failures. While it is on screen the
// sign-in's cookies replace the app's in the cookie storage. It reports once, with the
// authentication or an error; leaving it ends the sign-in as closed. Without an interface file
// its view is empty: a subclass supplies the web view. Main thread only.
class VXTOAuth2ViewControllerTouch : public platform::ViewController,
                                     public platform::WebViewDelegate {
 protected:
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  using Completion =
      std::function<void(VXTOAuth2ViewControllerTouch& controller,
                         const std::shared_ptr<VXTOAuth2Authentication>& authentication,
                         const std::optional<platform::Error>& error)>;
  using PopViewBlock = std::function<void()>;

  // The sign-in kind's standard authentication for the client and its authorisation page.
  static std::shared_ptr<VXTOAuth2ViewControllerTouch> create(
      const std::optional<std::string>& scope, const std::optional<std::string>& clientID,
      const std::optional<std::string>& clientSecret,
      const std::optional<std::string>& keychainItemName, Completion completion,
      const VXTOAuth2SignInKind& kind = VXTOAuth2SignInKind::plain());
  static std::shared_ptr<VXTOAuth2ViewControllerTouch> create(
      std::shared_ptr<VXTOAuth2Authentication> authentication,
      std::optional<platform::Url> authorizationURL,
      const std::optional<std::string>& keychainItemName, Completion completion,
      const VXTOAuth2SignInKind& kind = VXTOAuth2SignInKind::plain());

  // Tokens in the keychain (item: service = name, account "OAuth").
  static std::shared_ptr<VXTOAuth2Authentication> authForVeltraFromKeychainForName(
      const std::string& keychainItemName, const std::optional<std::string>& clientID,
      const std::optional<std::string>& clientSecret, platform::Error* error = nullptr);
  static bool authorizeFromKeychainForName(
      const std::string& keychainItemName,
      const std::shared_ptr<VXTOAuth2Authentication>& authentication,
      platform::Error* error = nullptr);
  static bool removeAuthFromKeychainForName(const std::string& keychainItemName);
  // Only an authentication that can authorise is stored; the old item goes in any case.
  static bool saveParamsToKeychainForName(
      const std::string& keychainItemName,
      std::optional<platform::KeychainAccessibility> accessibility,
      const std::shared_ptr<VXTOAuth2Authentication>& authentication,
      platform::Error* error = nullptr);
  static void revokeTokenForVeltraAuthentication(
      const std::shared_ptr<VXTOAuth2Authentication>& authentication);

  explicit VXTOAuth2ViewControllerTouch(PassKey);
  ~VXTOAuth2ViewControllerTouch() override;

  const std::shared_ptr<VXTOAuth2SignIn>& signIn() const { return signIn_; }
  std::shared_ptr<VXTOAuth2Authentication> authentication() const;
  const std::optional<platform::UrlRequest>& request() const { return request_; }
  const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
  void setWebView(std::shared_ptr<platform::WebView> webView) { webView_ = std::move(webView); }

  // Outlets a subclass may fill.
  void setBackButton(std::shared_ptr<platform::Button> button) { backButton_ = std::move(button); }
  void setForwardButton(std::shared_ptr<platform::Button> button) {
    forwardButton_ = std::move(button);
  }
  void setNavButtonsView(std::shared_ptr<platform::View> view) {
    navButtonsView_ = std::move(view);
  }
  void setInitialActivityIndicator(std::shared_ptr<platform::ActivityIndicatorView> indicator) {
    initialActivityIndicator_ = std::move(indicator);
  }

  const PopViewBlock& popViewBlock() const { return popViewBlock_; }
  void setPopViewBlock(PopViewBlock block) { popViewBlock_ = std::move(block); }
  const std::optional<std::string>& keychainItemName() const { return keychainItemName_; }
  bool shouldUseKeychain() const { return keychainItemName_ && !keychainItemName_->empty(); }
  const std::optional<platform::KeychainAccessibility>& keychainItemAccessibility() const {
    return keychainItemAccessibility_;
  }
  void setKeychainItemAccessibility(std::optional<platform::KeychainAccessibility> value) {
    keychainItemAccessibility_ = value;
  }
  const std::optional<std::string>& initialHTMLString() const { return initialHTMLString_; }
  void setInitialHTMLString(std::optional<std::string> html) {
    initialHTMLString_ = std::move(html);
  }
  bool showsInitialActivityIndicator() const;
  void setShowsInitialActivityIndicator(bool shows) { mustShowActivityIndicator_ = shows ? 1 : -1; }
  double networkLossTimeoutInterval() const;
  void setNetworkLossTimeoutInterval(double seconds);
  const std::any& userData() const { return userData_; }
  void setUserData(std::any value) { userData_ = std::move(value); }
  void setProperty(const std::string& key, std::any value);
  std::any propertyForKey(const std::string& key) const;
  // Where the page's cookies live: the fetchers' shared storage unless set.
  const std::shared_ptr<VXTCookieStorage>& cookieStorage() const { return cookieStorage_; }
  void setCookieStorage(std::shared_ptr<VXTCookieStorage> storage) {
    cookieStorage_ = std::move(storage);
  }
  const std::vector<platform::HttpCookie>& signInCookies() const { return signInCookies_; }
  const std::vector<platform::HttpCookie>& systemCookies() const { return systemCookies_; }

  // Whether a disappearing screen goes away for good (popped, or its presentation dismissed)
  // rather than being covered by another screen.
  static bool isLeaving(const platform::ViewController& controller);

  // Ends the sign-in without telling anybody.
  void cancelSigningIn();
  virtual void swapOutCookies();
  virtual void swapInCookies();
  virtual void popView();
  void updateUI();

  // ViewController.
  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // WebViewDelegate.
  std::optional<bool> webViewShouldStartLoad(platform::WebView& webView,
                                             const platform::UrlRequest& request,
                                             platform::WebViewNavigationType type) override;
  void webViewDidStartLoad(platform::WebView& webView) override;
  void webViewDidFinishLoad(platform::WebView& webView) override;
  void webViewDidFailLoad(platform::WebView& webView, const platform::Error& error) override;

 protected:
  // Makes the sign-in of the kind with this screen as its page; called by create.
  void setUpSignIn(std::shared_ptr<VXTOAuth2Authentication> authentication,
                   std::optional<platform::Url> authorizationURL,
                   std::optional<std::string> keychainItemName, Completion completion,
                   const VXTOAuth2SignInKind& kind);
  // Installs cookies in the storage and answers the ones it held.
  std::vector<platform::HttpCookie> swapBrowserCookies(
      const std::vector<platform::HttpCookie>& cookies);

 private:
  void displayRequest(const std::optional<platform::UrlRequest>& request);
  void signInFinished(const std::shared_ptr<VXTOAuth2Authentication>& authentication,
                      const std::optional<platform::Error>& error);
  void notifyStartedLoading();
  void notifyStoppedLoading(const char* kind);
  void setActivityIndicatorShown(bool shown);

  std::shared_ptr<platform::Button> backButton_;
  std::shared_ptr<platform::Button> forwardButton_;
  std::shared_ptr<platform::ActivityIndicatorView> initialActivityIndicator_;
  std::shared_ptr<platform::View> navButtonsView_;
  std::shared_ptr<platform::BarButtonItem> rightBarButtonItem_;
  std::shared_ptr<platform::WebView> webView_;
  std::shared_ptr<VXTOAuth2SignIn> signIn_;
  std::optional<platform::UrlRequest> request_;
  Completion completion_;
  PopViewBlock popViewBlock_;
  std::optional<std::string> keychainItemName_;
  std::optional<platform::KeychainAccessibility> keychainItemAccessibility_;
  std::optional<std::string> initialHTMLString_;
  std::int32_t mustShowActivityIndicator_ = 0;
  std::any userData_;
  std::map<std::string, std::any> properties_;
  std::shared_ptr<VXTCookieStorage> cookieStorage_;
  bool viewShownOnce_ = false;
  bool viewHasAppeared_ = false;
  bool startedLoadingNotified_ = false;
  bool finishedCalled_ = false;
  bool finalRedirectDone_ = false;
  bool dismissedBySelf_ = false;
  std::vector<platform::HttpCookie> systemCookies_;
  std::vector<platform::HttpCookie> signInCookies_;
  platform::TaskHandle deferredPop_;
  std::vector<platform::TaskHandle> deferredFailures_;
};
