/*
 * Runs an OAuth 2 sign-in through a web view that a subclass or caller supplies. The create
 * functions build the controller and then a sign-in object whose two handlers lead back here: one
 * displays a request or, without one, pops the screen, the other takes the final result. The first
 * appearance starts the sign-in; after that the web view's delegate calls feed it redirects,
 * titles, cookies and load failures. The cookie storage is shared with the app, so each appearance
 * exchanges its contents for the sign-in's cookies and each disappearance exchanges them back. The
 * result goes through the keychain, if an item name is set, before the completion sees it.
 */
#include "oauth2/UI/VXTOAuth2ViewControllerTouch.h"

#include <algorithm>

#include "oauth2/UI/VXTOAuth2Keychain.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/UrlError.h"
#include "toolbox/VXTHTTPFetcher.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace {

// 1 January 2011, 00:00:00 UTC: a device clock at or before it cannot sign in.
constexpr double kEarliestSaneClock = 1293840000;
// Used for both deferred jobs: popping a screen whose sign-in could not start, and reporting load
// failures that came before the screen appeared.
constexpr double kDeferredCallDelay = 0.5;
// The account is the same for every item, so two sets of tokens are told apart only by the
// keychain item name, which serves as the service.
constexpr const char* kKeychainAccount = "OAuth";
// The %@ takes the date the device believes it is, so that the user can see how far off the clock
// is.
constexpr const char* kClockPageFormat =
    "<html><body><div align=center><font size='7'>&#x231A; ?<br><i>System Clock "
    "Incorrect</i><br>%@</font></div></body></html>";

}  // namespace

VXTOAuth2SignInKind VXTOAuth2SignInKind::plain() {
  return {&VXTOAuth2SignIn::create, &VXTOAuth2SignIn::standardVeltraAuthenticationForScope,
          &VXTOAuth2SignIn::veltraAuthorizationURL};
}

std::shared_ptr<VXTOAuth2ViewControllerTouch> VXTOAuth2ViewControllerTouch::create(
    const std::optional<std::string>& scope, const std::optional<std::string>& clientID,
    const std::optional<std::string>& clientSecret,
    const std::optional<std::string>& keychainItemName, Completion completion,
    const VXTOAuth2SignInKind& kind) {
  // The same kind supplies the authentication, the page and later the sign-in object, so the three
  // match.
  return create(kind.standardAuthentication(scope, clientID, clientSecret), kind.authorizationURL(),
                keychainItemName, std::move(completion), kind);
}

std::shared_ptr<VXTOAuth2ViewControllerTouch> VXTOAuth2ViewControllerTouch::create(
    std::shared_ptr<VXTOAuth2Authentication> authentication,
    std::optional<platform::Url> authorizationURL,
    const std::optional<std::string>& keychainItemName, Completion completion,
    const VXTOAuth2SignInKind& kind) {
  // Construction and wiring are two steps because setUpSignIn calls shared_from_this, which needs
  // a shared_ptr to own the controller already.
  auto controller = std::make_shared<VXTOAuth2ViewControllerTouch>(PassKey());
  controller->setUpSignIn(std::move(authentication), std::move(authorizationURL), keychainItemName,
                          std::move(completion), kind);
  return controller;
}

VXTOAuth2ViewControllerTouch::VXTOAuth2ViewControllerTouch(PassKey)
    : cookieStorage_(VXTHTTPFetcher::staticCookieStorage()) {
  // Made here so that viewDidLoad has an item to hang the navigation buttons on.
  navigationItem.set(std::make_shared<platform::NavigationItem>());
}

VXTOAuth2ViewControllerTouch::~VXTOAuth2ViewControllerTouch() {
  // A delegate that somebody else has installed since then stays in place.
  if (webView_ && webView_->delegate().get() == this) webView_->setDelegate({});
}

void VXTOAuth2ViewControllerTouch::setUpSignIn(
    std::shared_ptr<VXTOAuth2Authentication> authentication,
    std::optional<platform::Url> authorizationURL, std::optional<std::string> keychainItemName,
    Completion completion, const VXTOAuth2SignInKind& kind) {
  // The controller owns the sign-in, so handlers holding a strong pointer back would keep both
  // alive for ever. After the controller is gone they do nothing.
  std::weak_ptr<VXTOAuth2ViewControllerTouch> weakSelf =
      std::static_pointer_cast<VXTOAuth2ViewControllerTouch>(shared_from_this());
  signIn_ = kind.make(
      std::move(authentication), std::move(authorizationURL),
      [weakSelf](VXTOAuth2SignIn&, const std::optional<platform::UrlRequest>& request) {
        if (const auto self = weakSelf.lock()) self->displayRequest(request);
      },
      [weakSelf](VXTOAuth2SignIn&, const std::shared_ptr<VXTOAuth2Authentication>& result,
                 const std::optional<platform::Error>& error) {
        if (const auto self = weakSelf.lock()) self->signInFinished(result, error);
      });
  keychainItemName_ = std::move(keychainItemName);
  completion_ = std::move(completion);
}

std::shared_ptr<VXTOAuth2Authentication> VXTOAuth2ViewControllerTouch::authentication() const {
  return signIn_ ? signIn_->authentication() : nullptr;
}

bool VXTOAuth2ViewControllerTouch::showsInitialActivityIndicator() const {
  return mustShowActivityIndicator_ == 1 || !initialHTMLString_;
}

double VXTOAuth2ViewControllerTouch::networkLossTimeoutInterval() const {
  return signIn_->networkLossTimeoutInterval();
}

void VXTOAuth2ViewControllerTouch::setNetworkLossTimeoutInterval(double seconds) {
  signIn_->setNetworkLossTimeoutInterval(seconds);
}

void VXTOAuth2ViewControllerTouch::setProperty(const std::string& key, std::any value) {
  // An empty value removes the key, so the map holds no empty entries and propertyForKey can
  // answer an empty value for a missing key without ambiguity.
  if (value.has_value())
    properties_[key] = std::move(value);
  else
    properties_.erase(key);
}

std::any VXTOAuth2ViewControllerTouch::propertyForKey(const std::string& key) const {
  const auto it = properties_.find(key);
  return it == properties_.end() ? std::any() : it->second;
}

// The view

void VXTOAuth2ViewControllerTouch::loadView() {
  setView(platform::View::make<platform::View>());
}

void VXTOAuth2ViewControllerTouch::viewDidLoad() {
  // The buttons view has to be set before the view loads; one set later gets no bar button item
  // from here.
  if (!navButtonsView_) return;
  rightBarButtonItem_ = std::make_shared<platform::BarButtonItem>(navButtonsView_);
  if (const auto& item = navigationItem.get()) item->setRightBarButtonItem(rightBarButtonItem_);
}

void VXTOAuth2ViewControllerTouch::viewDidLayoutSubviews() {
  if (initialActivityIndicator_ && webView_) {
    const auto frame = webView_->frame();
    // The frame is in the coordinates of the web view's superview, which suits an indicator placed
    // beside the web view rather than inside it. A frame at (0, 20) of 320 by 400 gives the centre
    // (160, 220).
    initialActivityIndicator_->setCenter({frame.midX(), frame.midY()});
  }
}

void VXTOAuth2ViewControllerTouch::updateUI() {
  if (!webView_) return;
  if (backButton_) backButton_->setEnabled(webView_->canGoBack());
  if (forwardButton_) forwardButton_->setEnabled(webView_->canGoForward());
}

void VXTOAuth2ViewControllerTouch::setActivityIndicatorShown(bool shown) {
  if (!initialActivityIndicator_) return;
  initialActivityIndicator_->setHidden(!shown);
  if (shown)
    initialActivityIndicator_->startAnimating();
  else
    initialActivityIndicator_->stopAnimating();
}

// Appearing and leaving

void VXTOAuth2ViewControllerTouch::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // Posted before the swap, so observers still find the app's own cookies in the storage.
  platform::NotificationCenter::defaultCenter().post(kVXTOAuth2CookiesWillSwapOutNotification,
                                                     this);
  // The page's cookies live where the sign-in looks for them.
  if (webView_) webView_->setCookieStorage(cookieStorage_);
  // Must come before startSigningIn: the first page request would otherwise be sent with the app's
  // cookies.
  swapOutCookies();
  // Coming back from under another screen only swaps cookies; the sign-in under way is not started
  // again.
  if (viewShownOnce_) return;
  viewShownOnce_ = true;
  if (signIn_->startSigningIn()) return;
  // The sign-in could not start: the page goes once the screen is up.
  std::weak_ptr<VXTOAuth2ViewControllerTouch> weakSelf =
      std::static_pointer_cast<VXTOAuth2ViewControllerTouch>(shared_from_this());
  deferredPop_ = platform::RunLoop::main().postAfter(kDeferredCallDelay, [weakSelf] {
    if (const auto self = weakSelf.lock()) self->popView();
  });
}

void VXTOAuth2ViewControllerTouch::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  // Stays set from here on; webViewDidFailLoad uses it to choose between reporting a failure at
  // once and deferring it.
  viewHasAppeared_ = true;
}

// Works outwards from the controller to its containers. With a stack of root and screen, a pop
// leaves only root, so the screen is leaving; a push gives root, screen, other, so it is merely
// covered.
bool VXTOAuth2ViewControllerTouch::isLeaving(const platform::ViewController& controller) {
  if (controller.presentedViewController()) return false;
  if (const auto navigation = vel_navigationController(controller)) {
    const auto stack = navigation->viewControllers();
    const auto it = std::find_if(stack.begin(), stack.end(),
                                 [&](const auto& held) { return held.get() == &controller; });
    if (it == stack.end()) return true;
    if (it->get() != stack.back().get()) return false;
    // The top of the stack goes away only if the whole navigation controller does, so the question
    // passes to that.
    return isLeaving(*navigation);
  }
  if (const auto parent = controller.parentViewController()) return isLeaving(*parent);
  // At the outermost controller only a presentation can end; a plain window root has no presenter
  // and so counts as staying.
  return controller.presentingViewController() != nullptr;
}

void VXTOAuth2ViewControllerTouch::viewWillDisappear(bool animated) {
  // Closing the sign-in can run the completion, which may release the last outside owner while
  // this method still has work to do.
  const auto self = shared_from_this();
  if (isLeaving(*this)) {
    // When popView caused the departure, the sign-in asked for it and must not be told that the
    // user closed the window.
    if (!dismissedBySelf_) {
      if (startedLoadingNotified_) notifyStoppedLoading(kVXTOAuth2WebViewCancelled);
      // Makes the sign-in finish with a window-closed error, which reaches the completion through
      // signInFinished.
      signIn_->windowWasClosed();
      popViewBlock_ = nullptr;
    }
  }
  // Happens for a covered screen too, as the app needs its cookies back in both cases. The
  // notification follows, so observers already find them in the storage.
  swapInCookies();
  platform::NotificationCenter::defaultCenter().post(kVXTOAuth2CookiesDidSwapInNotification, this);
  platform::ViewController::viewWillDisappear(animated);
}

void VXTOAuth2ViewControllerTouch::popView() {
  const auto navigation = vel_navigationController(*this);
  const bool isTop = navigation && navigation->topController().get() == this;
  // Without a block, only the top screen may be popped; otherwise the navigation controller would
  // remove some other screen.
  if (!popViewBlock_ && !isTop) return;
  // A hidden view marks a screen that has been popped already, since the last line below hides it.
  // This makes a second call harmless.
  if (const auto view = viewIfLoaded(); view && view->isHidden()) return;
  // Set before the pop, because viewWillDisappear may run inside it and reads this flag.
  dismissedBySelf_ = true;
  if (popViewBlock_) {
    // Taken out of the member first, so the block runs once even if it leads back here.
    const auto block = std::move(popViewBlock_);
    popViewBlock_ = nullptr;
    block();
  } else {
    // Not null here: with no block, the check at the top let only a top screen through, and that
    // requires a navigation controller.
    navigation->popViewController(true);
  }
  if (const auto view = viewIfLoaded()) view->setHidden(true);
}

// What the sign-in asks for

void VXTOAuth2ViewControllerTouch::displayRequest(
    const std::optional<platform::UrlRequest>& request) {
  // No request means the sign-in has finished with the page.
  if (!request) {
    popView();
    return;
  }
  if (!webView_) return;
  const double now = platform::Clock::shared()->now();
  // The limit itself counts as wrong: 1293840000 shows the clock page, 1293840001 goes on.
  // request_ stays unset on this path, so webViewDidFinishLoad does not follow the clock page with
  // the authorisation page.
  if (now <= kEarliestSaneClock) {
    webView_->loadHtmlString(platform::format(kClockPageFormat, platform::utcDateDescription(now)));
    return;
  }
  // Kept because, with initial HTML, the request is loaded only later, by webViewDidFinishLoad.
  request_ = request;
  // mustShowActivityIndicator_ has three states. At 0, nobody has chosen: the indicator shows
  // while the request loads but not over initial HTML. 1 shows it in both cases and -1 in neither.
  if (!initialHTMLString_) {
    if (mustShowActivityIndicator_ != -1) setActivityIndicatorShown(true);
    webView_->loadRequest(*request);
  } else {
    if (mustShowActivityIndicator_ == 1) setActivityIndicatorShown(true);
    webView_->loadHtmlString(*initialHTMLString_);
  }
}

void VXTOAuth2ViewControllerTouch::signInFinished(
    const std::shared_ptr<VXTOAuth2Authentication>& authentication,
    const std::optional<platform::Error>& error) {
  // Drops every result after the first, and any result after cancelSigningIn, which sets the same
  // flag.
  if (finishedCalled_) return;
  finishedCalled_ = true;
  // An error leaves the stored item alone. A success without a usable authentication removes it,
  // so that old tokens do not outlive the new outcome; an undecided canAuthorize counts as no.
  if (!error && shouldUseKeychain()) {
    if (authentication && authentication->canAuthorize().value_or(false))
      saveParamsToKeychainForName(*keychainItemName_, keychainItemAccessibility_, authentication);
    else
      removeAuthFromKeychainForName(*keychainItemName_);
  }
  // Cleared before the call, so the completion cannot run twice and what it captured is released
  // afterwards. A moved-from std::function has no specified content, hence the explicit null.
  const auto completion = std::move(completion_);
  completion_ = nullptr;
  if (completion) completion(*this, authentication, error);
}

void VXTOAuth2ViewControllerTouch::cancelSigningIn() {
  // Set before the sign-in is cancelled, so that a result it reports on the way out is ignored.
  finishedCalled_ = true;
  completion_ = nullptr;
  signIn_->cancelSigningIn();
  finalRedirectDone_ = true;
}

// The page

std::optional<bool> VXTOAuth2ViewControllerTouch::webViewShouldStartLoad(
    platform::WebView& /*webView*/, const platform::UrlRequest& request,
    platform::WebViewNavigationType /*type*/) {
  // Once the sign-in has taken its redirect, or was cancelled, later navigations are allowed
  // without asking it.
  if (finalRedirectDone_) return true;
  // True means the sign-in took this request as its redirect. The load is then refused, as the
  // address serves only to carry the answer.
  finalRedirectDone_ = signIn_->requestRedirectedToRequest(request);
  return !finalRedirectDone_;
}

void VXTOAuth2ViewControllerTouch::webViewDidStartLoad(platform::WebView& /*webView*/) {
  notifyStartedLoading();
  updateUI();
}

void VXTOAuth2ViewControllerTouch::webViewDidFinishLoad(platform::WebView& webView) {
  // A title or cookie can end the sign-in, and the completion may then release this controller.
  const auto self = shared_from_this();
  notifyStoppedLoading(kVXTOAuth2WebViewFinished);
  const std::string title = webView.evaluateScript("document.title");
  if (!title.empty()) signIn_->titleChanged(title);
  // This was the initial HTML finishing. The string is cleared before the real request loads;
  // otherwise the next finish would load the request again, without end.
  if (request_ && initialHTMLString_) {
    initialHTMLString_.reset();
    webView.loadRequest(*request_);
    return;
  }
  setActivityIndicatorShown(false);
  // The page writes into this same storage since viewWillAppear, so its new cookies are visible
  // here.
  if (cookieStorage_) signIn_->cookiesChanged(*cookieStorage_);
  updateUI();
}

void VXTOAuth2ViewControllerTouch::webViewDidFailLoad(platform::WebView& /*webView*/,
                                                      const platform::Error& error) {
  const auto self = shared_from_this();
  notifyStoppedLoading(kVXTOAuth2WebViewFailed);
  if (viewHasAppeared_) {
    // A cancelled load is normal when a navigation is replaced by another, so it does not end the
    // sign-in. The stopped notification has gone out all the same.
    if (error.domain() == platform::UrlError::kDomain &&
        error.code() == platform::UrlError::kCancelled)
      return;
    signIn_->loadFailedWithError(error);
    return;
  }
  // Reported once the screen is up, so that the final callback never precedes it.
  std::weak_ptr<VXTOAuth2ViewControllerTouch> weakSelf =
      std::static_pointer_cast<VXTOAuth2ViewControllerTouch>(self);
  // Several loads may fail before the screen appears, so each has its own task. The error is
  // captured by value because the reference ends with this call.
  deferredFailures_.push_back(
      platform::RunLoop::main().postAfter(kDeferredCallDelay, [weakSelf, error] {
        if (const auto strong = weakSelf.lock()) strong->signIn_->loadFailedWithError(error);
      }));
}

void VXTOAuth2ViewControllerTouch::notifyStartedLoading() {
  // Starts and stops alternate: two starts in a row followed by one finish give one started and
  // one stopped notification.
  if (startedLoadingNotified_) return;
  startedLoadingNotified_ = true;
  platform::NotificationCenter::defaultCenter().post(kVXTOAuth2WebViewStartedLoadingNotification,
                                                     this, {{kVXTOAuth2WebViewKey, webView_}});
}

void VXTOAuth2ViewControllerTouch::notifyStoppedLoading(const char* kind) {
  if (!startedLoadingNotified_) return;
  startedLoadingNotified_ = false;
  platform::NotificationCenter::defaultCenter().post(
      kVXTOAuth2WebViewStoppedLoadingNotification, this,
      {{kVXTOAuth2WebViewKey, webView_}, {kVXTOAuth2WebViewStopKindKey, std::string(kind)}});
}

// Cookies

std::vector<platform::HttpCookie> VXTOAuth2ViewControllerTouch::swapBrowserCookies(
    const std::vector<platform::HttpCookie>& cookies) {
  if (!cookieStorage_) return {};
  // Copied before the storage is emptied. The given cookies replace the held ones rather than
  // joining them.
  auto held = cookieStorage_->cookies();
  cookieStorage_->removeAllCookies();
  cookieStorage_->setCookies(cookies);
  return held;
}

void VXTOAuth2ViewControllerTouch::swapOutCookies() {
  // Must alternate with swapInCookies. With {app} stored, this saves {app} and empties the
  // storage; the page adds {page}; swapping in saves {page} and restores {app}. Two calls in a row
  // would overwrite the saved app cookies with the sign-in's.
  systemCookies_ = swapBrowserCookies(signInCookies_);
}

void VXTOAuth2ViewControllerTouch::swapInCookies() {
  signInCookies_ = swapBrowserCookies(systemCookies_);
}

// The keychain

std::shared_ptr<VXTOAuth2Authentication>
VXTOAuth2ViewControllerTouch::authForVeltraFromKeychainForName(
    const std::string& keychainItemName, const std::optional<std::string>& clientID,
    const std::optional<std::string>& clientSecret, platform::Error* error) {
  auto authentication = VXTOAuth2Authentication::authenticationWithServiceProvider(
      VXTOAuth2SignIn::kServiceProviderVeltra, VXTOAuth2SignIn::veltraTokenURL(),
      VXTOAuth2SignIn::nativeClientRedirectURI(), clientID, clientSecret);
  // The authentication is returned whether or not an item was found; a caller learns the
  // difference from canAuthorize or the error.
  authorizeFromKeychainForName(keychainItemName, authentication, error);
  return authentication;
}

bool VXTOAuth2ViewControllerTouch::authorizeFromKeychainForName(
    const std::string& keychainItemName,
    const std::shared_ptr<VXTOAuth2Authentication>& authentication, platform::Error* error) {
  // Cleared even if nothing is stored, so an old access token cannot be used with the refreshed
  // keys.
  authentication->setAccessToken(std::nullopt);
  const auto stored = VXTOAuth2Keychain::defaultKeychain()->passwordForService(
      keychainItemName, kKeychainAccount, error);
  if (!stored) return false;
  authentication->setKeysForPersistenceResponseString(*stored);
  return true;
}

bool VXTOAuth2ViewControllerTouch::removeAuthFromKeychainForName(
    const std::string& keychainItemName) {
  return VXTOAuth2Keychain::defaultKeychain()->removePasswordForService(keychainItemName,
                                                                        kKeychainAccount, nullptr);
}

bool VXTOAuth2ViewControllerTouch::saveParamsToKeychainForName(
    const std::string& keychainItemName,
    std::optional<platform::KeychainAccessibility> accessibility,
    const std::shared_ptr<VXTOAuth2Authentication>& authentication, platform::Error* error) {
  const auto keychain = VXTOAuth2Keychain::defaultKeychain();
  // Removed before the check below, so a refused save leaves no tokens from an earlier sign-in.
  keychain->removePasswordForService(keychainItemName, kKeychainAccount, nullptr);
  if (!authentication || !authentication->canAuthorize().value_or(false)) {
    if (error) *error = platform::Error(kVXTOAuth2ErrorDomain, kVXTOAuth2ErrorTokenUnsaved);
    return false;
  }
  return keychain->setPassword(authentication->persistenceResponseString(), keychainItemName,
                               accessibility, kKeychainAccount, error);
}

void VXTOAuth2ViewControllerTouch::revokeTokenForVeltraAuthentication(
    const std::shared_ptr<VXTOAuth2Authentication>& authentication) {
  VXTOAuth2SignIn::revokeTokenForVeltraAuthentication(authentication);
}
