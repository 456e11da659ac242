/*
 * Sets up the OAuth 2 web screen for signing in to an account. create() first gives the base class
 * its sign-in object and completion, then setUp applies the configuration to that object, so the
 * order matters. The view is built later, in loadView, where the spinner first comes into being.
 * Page loads reach that spinner through notifications the screen observes about itself, and cookie
 * swapping goes to the configured manager if there is one.
 */
#include "Shared/SSOAuth/UI/SSOSignInViewController.h"

#include "Shared/SSOAuth/SSOResources.h"
#include "Shared/SSOAuth/SSOVXTOAuth2SignIn.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"

namespace {

// Bundles the functions the base class needs to build its sign-in. The first makes an
// SSOVXTOAuth2SignIn, the type that signIn() below casts back to; the other two supply the
// authentication and the authorization address.
VXTOAuth2SignInKind ssoSignInKind() {
  return {[](std::shared_ptr<VXTOAuth2Authentication> authentication,
             std::optional<platform::Url> authorizationURL,
             VXTOAuth2SignIn::WebRequestHandler webRequestHandler,
             VXTOAuth2SignIn::FinishedHandler finishedHandler) -> std::shared_ptr<VXTOAuth2SignIn> {
            return SSOVXTOAuth2SignIn::create(
                std::move(authentication), std::move(authorizationURL),
                std::move(webRequestHandler), std::move(finishedHandler));
          },
          &VXTOAuth2SignInInternal::standardVeltraAuthenticationForScope,
          &VXTOAuth2SignInInternal::veltraAuthorizationURL};
}

}  // namespace

std::shared_ptr<SSOSignInViewController> SSOSignInViewController::create(
    const std::shared_ptr<SSOConfiguration>& configuration, Completion completion) {
  // The object must be owned by a shared_ptr before setUp runs, because shared_from_this() throws
  // std::bad_weak_ptr without an owner.
  auto controller = std::make_shared<SSOSignInViewController>(PassKey());
  const auto kind = ssoSignInKind();
  controller->setUpSignIn(
      kind.standardAuthentication(VXTOAuth2SignIn::accountLoginScope(),
                                  configuration->libraryClientID(),
                                  configuration->libraryClientSecret()),
      kind.authorizationURL(), std::nullopt,
      [completion = std::move(completion)](
          VXTOAuth2ViewControllerTouch& screen,
          const std::shared_ptr<VXTOAuth2Authentication>& authentication,
          const std::optional<platform::Error>& error) {
        // The base class reports itself by its own type. The reference cast gives callers the
        // derived screen and would throw std::bad_cast if some other kind of screen were passed.
        if (completion)
          completion(dynamic_cast<SSOSignInViewController&>(screen), authentication, error);
      },
      kind);
  // Must follow setUpSignIn, since setUp adds parameters to the sign-in object.
  controller->setUp(configuration);
  return controller;
}

SSOSignInViewController::SSOSignInViewController(PassKey key) : VXTOAuth2ViewControllerTouch(key) {}

void SSOSignInViewController::setUp(const std::shared_ptr<SSOConfiguration>& configuration) {
  const auto& provider = configuration->webViewProvider();
  auto provided = provider ? provider->webView() : nullptr;
  // The configuration may have no provider, or the provider may return no web view; either way the
  // screen makes its own.
  setWebView(provided ? std::move(provided) : platform::View::make<platform::WebView>());
  cookieManager_ = configuration->cookieManager();
  title.set(SSOResources::resources().stringForID(kSSOAuthTitleSignIn));
  VXTOAuth2ViewControllerTouch::signIn()->setAdditionalAuthorizationParameters(
      configuration->additionalAuthorizationParameters());

  std::weak_ptr<SSOSignInViewController> weakSelf =
      std::static_pointer_cast<SSOSignInViewController>(shared_from_this());
  auto& center = platform::NotificationCenter::defaultCenter();
  // This class has several bases, whose addresses within the object can differ. The cast picks the
  // address of the VXTOAuth2ViewControllerTouch part, so that the sender filter compares against
  // that one.
  const auto* sender = static_cast<const VXTOAuth2ViewControllerTouch*>(this);
  observers_.push_back(center.addObserver(
      kVXTOAuth2WebViewStartedLoadingNotification, sender, [weakSelf](const auto&) {
        // The spinner is null until loadView has run, so a page load that starts before then is
        // not counted.
        if (const auto self = weakSelf.lock(); self && self->activityIndicator_)
          self->activityIndicator_->increment();
      }));
  observers_.push_back(center.addObserver(
      kVXTOAuth2WebViewStoppedLoadingNotification, sender, [weakSelf](const auto&) {
        if (const auto self = weakSelf.lock(); self && self->activityIndicator_)
          self->activityIndicator_->decrement();
      }));
}

// Narrows the base class's sign-in to the SSO type. The result is null if there is none or it is
// of another type, which beginSignIn checks for.
std::shared_ptr<SSOVXTOAuth2SignIn> SSOSignInViewController::signIn() const {
  return std::dynamic_pointer_cast<SSOVXTOAuth2SignIn>(VXTOAuth2ViewControllerTouch::signIn());
}

void SSOSignInViewController::beginSignIn() {
  if (const auto signIn = this->signIn()) signIn->beginSignIn();
}

// A configured cookie manager replaces the base class's swapping entirely. swapInCookies makes the
// same choice, so both halves of a swap are handled by the same side.
void SSOSignInViewController::swapOutCookies() {
  if (cookieManager_)
    cookieManager_->swapOutCookies();
  else
    VXTOAuth2ViewControllerTouch::swapOutCookies();
}

void SSOSignInViewController::swapInCookies() {
  if (cookieManager_)
    cookieManager_->swapInCookies();
  else
    VXTOAuth2ViewControllerTouch::swapInCookies();
}

void SSOSignInViewController::loadView() {
  const auto& web = webView();
  auto frame = platform::Screen::main()->bounds();
  // Only the size of the screen matters here; the root view starts at zero.
  frame.origin = {0, 0};
  web->setFrame(frame);
  web->setDelegate(std::static_pointer_cast<SSOSignInViewController>(shared_from_this()));
  web->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                           platform::AutoresizingFlexibleHeight);
  // The web view itself is the root view, with no container around it, and the flexible mask lets
  // it follow later size changes.
  setView(web);
  activityIndicator_ = SSOSignInActivityIndicator::make();
  navigationItem.get()->setRightBarButtonItem(
      std::make_shared<platform::BarButtonItem>(activityIndicator_));
}

// Pads may turn to any orientation; other devices accept all but upside-down portrait.
bool SSOSignInViewController::shouldAutorotateToInterfaceOrientation(
    platform::InterfaceOrientation orientation) const {
  return orientation != platform::InterfaceOrientation::PortraitUpsideDown ||
         platform::Screen::main()->idiom() == platform::UserInterfaceIdiom::Pad;
}
