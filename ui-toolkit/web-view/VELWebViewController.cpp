/*
 * Runs a screen around one web view. Requests are kept until the view loads, then handed to the
 * web view, whose start, finish and failure callbacks drive the title, the spinner and the
 * toolbar. Those callbacks update the screen's state first and tell the delegate afterwards, so
 * the delegate sees the new state. Toolbar and close buttons come back as action names, which
 * performAction turns into method calls. The toolbar is an ordinary footer view found by a cast,
 * so a different footer simply gets no updates.
 */
#include "ui-toolkit/web-view/VELWebViewController.h"

#include <string>
#include <string_view>

#include "platform/core/Text.h"
#include "platform/net/UrlError.h"
#include "platform/ui/Control.h"
#include "platform/ui/WebViewError.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"
#include "ui-toolkit/navigation/VELUINavigationHeaderView.h"
#include "ui-toolkit/navigation/VELUINavigationState.h"
#include "ui-toolkit/web-view/VELWebResources.h"
#include "ui-toolkit/web-view/VELWebViewToolbar.h"

namespace {

// Every name here must appear in both canPerformAction and performAction; a button whose name is
// missing there falls through to the base class.
constexpr std::string_view kBackAction = "didTapBackButton";
constexpr std::string_view kForwardAction = "didTapForwardButton";
constexpr std::string_view kReloadAction = "didTapReload";
constexpr std::string_view kActionAction = "didTapAction";
constexpr std::string_view kCloseAction = "didTapClose";

// Room on each side of the spinner in its bar button.
constexpr float kSpinnerPadding = 20;

// Schemes are case-insensitive, so "TEL:123" counts as a dialer link as well.
bool isDialerScheme(const platform::Url& url) {
  const auto scheme = platform::asciiLowercased(url.scheme());
  return scheme == "tel" || scheme == "facetime";
}

}  // namespace

// The title saved by showLoadingTitle here is what a failed first load goes back to: the flag it
// sets stops the first start callback from saving the loading text over it.
VELWebViewController::VELWebViewController(std::optional<platform::UrlRequest> request)
    : request_(std::move(request)) {
  showLoadingTitle();
  setEdgesForExtendedLayout(platform::ExtendedLayoutEdgeNone);
}

VELWebViewController::VELWebViewController(const platform::Url& url)
    : VELWebViewController(platform::UrlRequest(url)) {}

// Before the view loads the request is only remembered, so the last one given is the one
// viewDidLoad starts. Later navigation inside the page does not change request_.
void VELWebViewController::loadRequest(const platform::UrlRequest& request) {
  request_ = request;
  if (webView_) webView_->loadRequest(request);
}

void VELWebViewController::loadURL(const platform::Url& url) {
  loadRequest(platform::UrlRequest(url));
}

void VELWebViewController::setToolbarStyle(std::int32_t style) {
  if (style == toolbarStyle_) return;
  toolbarStyle_ = style;
  // Animates only while the screen is on show.
  updateToolbar(false, visible_);
}

void VELWebViewController::setDelegate(
    const std::shared_ptr<VELWebViewControllerDelegate>& delegate) {
  if (delegate == delegate_.lock()) return;
  // Held weakly, so the caller must keep the delegate alive. The action button depends on what the
  // delegate implements, hence the refresh.
  delegate_ = delegate;
  updateToolbarActionButtonVisibility();
}

// Accepts any view. A new toolbar needs its action button set at once, since the delegate may have
// been set before it.
bool VELWebViewController::setFooterView(ViewPointer view) {
  if (view != footerView_) {
    footerView_ = std::move(view);
    updateToolbarActionButtonVisibility();
  }
  return true;
}

// View lifecycle.

void VELWebViewController::viewDidLoad() {
  const auto& root = view();
  webView_ = platform::View::make<platform::WebView>(root->bounds());
  webView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                platform::AutoresizingFlexibleHeight);
  webView_->setScalesPageToFit(true);
  // Needs the controller to be owned by a shared_ptr already, which is why this wiring is here and
  // not in the constructor.
  const auto self = std::static_pointer_cast<VELWebViewController>(shared_from_this());
  webView_->setDelegate(std::weak_ptr<platform::WebViewDelegate>(self));
  // The controller owns the web view, so a strong capture could keep both alive forever. The lock
  // also covers a callback that comes after the controller is gone.
  contentOffsetToken_ = webView_->observeContentOffset(
      [weak = std::weak_ptr<VELWebViewController>(self)](const platform::Point& offset) {
        if (auto controller = weak.lock()) controller->scrollViewDidScroll(offset);
      });
  // The spinner exists before the first load: engines may report its start at once.
  makeActivityBarButtonItem();
  root->addSubview(webView_);
  // Comes last, so that the delegate, the scroll observer and the spinner are ready for callbacks
  // made during the call.
  if (request_) webView_->loadRequest(*request_);
}

// Centers the spinner in a container that is wider by the padding on both sides. A spinner 20
// wide, for example, gets a container of 20 + 2 * 20 = 60 and sits at x 20. The size is read after
// sizeToFit, because the spinner is made with an empty frame.
void VELWebViewController::makeActivityBarButtonItem() {
  activityIndicator_ = platform::View::make<platform::ActivityIndicatorView>(
      {}, platform::ActivityIndicatorViewStyle::Gray);
  activityIndicator_->sizeToFit();
  activityIndicator_->setAutoresizingMask(
      platform::AutoresizingFlexibleLeftMargin | platform::AutoresizingFlexibleRightMargin |
      platform::AutoresizingFlexibleTopMargin | platform::AutoresizingFlexibleBottomMargin);
  platform::Rect frame = activityIndicator_->bounds();
  frame.size.width += 2 * kSpinnerPadding;
  auto container = platform::View::make<platform::View>(frame);
  platform::Rect spinnerFrame = activityIndicator_->frame();
  spinnerFrame.origin.x += kSpinnerPadding;
  activityIndicator_->setFrame(spinnerFrame);
  container->addSubview(activityIndicator_);
  activityBarButtonItem_ = std::make_shared<platform::BarButtonItem>(std::move(container));
}

void VELWebViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  const auto navigation = vel_navigationController(*this);
  // Worked out again at every appearance, because the stack may have changed. With a second screen
  // on the stack this one no longer counts as modal.
  modal_ = navigation && navigation->presentingViewController() &&
           navigation->viewControllers().size() == 1;
  const auto& item = navigationItem.get();
  // A left button that is already there is kept, which also stops a second close button when the
  // screen appears again.
  if (modal_ && item->leftBarButtonItems.get().empty()) {
    auto close = std::make_shared<platform::BarButtonItem>(VELWebResources::webClose(),
                                                           platform::BarButtonItemStyle::Plain);
    close->setTarget(shared_from_this(), std::string(kCloseAction));
    item->setLeftBarButtonItem(std::move(close));
  }
  // Back from under a sheet or a pushed screen, the bar shows as it did before.
  updateToolbar(lastLoadFailed_, false);
}

void VELWebViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  // Set only once the transition is over, so toolbar changes made before then are not animated.
  visible_ = true;
}

void VELWebViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  visible_ = false;
}

// Wires the buttons by action name, then installs the toolbar before updating it, because
// updateToolbar finds it through footerView_. Passing lastLoadFailed_ keeps the bar shown if a
// load failed before the bar existed.
bool VELWebViewController::loadFooterViewWithBounds(const Rect& bounds) {
  auto toolbar = platform::View::make<VELWebViewToolbar>(bounds);
  const auto self = shared_from_this();
  const auto touchUpInside = platform::ControlEventTouchUpInside;
  toolbar->backButton()->addTarget(self, std::string(kBackAction), touchUpInside);
  toolbar->forwardButton()->addTarget(self, std::string(kForwardAction), touchUpInside);
  toolbar->reloadButton()->addTarget(self, std::string(kReloadAction), touchUpInside);
  toolbar->actionButton()->addTarget(self, std::string(kActionAction), touchUpInside);
  toolbar->sizeToFit();
  setFooterView(std::move(toolbar));
  updateToolbar(lastLoadFailed_, false);
  return true;
}

// Web view delegate.

std::optional<bool> VELWebViewController::webViewShouldStartLoad(
    platform::WebView& /*webView*/, const platform::UrlRequest& request,
    platform::WebViewNavigationType type) {
  // Dialer links go to the system unless the delegate asked to see them.
  if (!disableDialerHandling_ && isDialerScheme(request.url())) return true;
  if (auto delegate = delegate_.lock()) {
    // The delegate may answer with nothing, which falls through to loading; only an explicit false
    // stops the load.
    if (auto answer = delegate->webViewControllerShouldStartLoadWithRequest(*this, request, type)) {
      return *answer;
    }
  }
  return true;
}

void VELWebViewController::webViewDidStartLoad(platform::WebView& /*webView*/) {
  // Keeps the controller alive to the end of the method, even if the delegate lets go of its last
  // owner during the call. The finish and failure callbacks do the same.
  const auto self = shared_from_this();
  lastLoadFailed_ = false;
  showLoadingTitle();
  updateToolbar(false, visible_);
  showSpinner();
  if (auto delegate = delegate_.lock()) delegate->webViewControllerDidStartLoad(*this);
}

void VELWebViewController::webViewDidFinishLoad(platform::WebView& /*webView*/) {
  const auto self = shared_from_this();
  lastLoadFailed_ = false;
  showPageTitle();
  // Asks the web view again whether it can go back or forward, as the load may have changed its
  // history.
  updateToolbar(false, visible_);
  hideSpinner();
  if (auto delegate = delegate_.lock()) delegate->webViewControllerDidFinishLoad(*this);
}

// Two kinds of failure stay quiet, at different points. An interrupted load returns before the
// delegate hears of it, while a cancelled one is reported to the delegate and only the dialog is
// left out. The title, toolbar and spinner are put right in both cases.
void VELWebViewController::webViewDidFailLoad(platform::WebView& /*webView*/,
                                              const platform::Error& error) {
  const auto self = shared_from_this();
  title.set(previousTitle_);
  showingLoadingTitle_ = false;
  // The bar stays, whatever the style, so that reload is at hand until a load starts again.
  lastLoadFailed_ = true;
  updateToolbar(true, visible_);
  hideSpinner();
  // A load replaced by a newer navigation is no failure worth telling.
  if (error.domain() == platform::WebViewError::kDomain &&
      error.code() == platform::WebViewError::kFrameLoadInterrupted) {
    return;
  }
  const auto delegate = delegate_.lock();
  // True from the delegate means it has dealt with the error, so no dialog follows.
  if (delegate && delegate->webViewControllerDidFailWithError(*this, error)) return;
  // Nobody else tells the user, and a page that did not load leaves the screen blank: the
  // screen says why (a load the user or a newer one stopped needs no word).
  if (error.domain() == platform::UrlError::kDomain &&
      error.code() == platform::UrlError::kCancelled) {
    return;
  }
  auto dialog = VELAlertView::errorDialog();
  dialog->setOwner(weak_from_this());
  dialog->setTitle(error.localizedDescription());
  dialog->show();
}

void VELWebViewController::scrollViewDidScroll(platform::Point contentOffset) {
  // Runs at every change of the page's offset. With no navigation controller, or a header of
  // another kind, there is no shadow to set. An offset of 0, or a negative one from pulling the
  // page down, hides it; 1 shows it.
  const auto navigation = vel_navigationController(*this);
  const auto header =
      navigation ? std::dynamic_pointer_cast<VELUINavigationHeaderView>(navigation->headerView())
                 : nullptr;
  // The header's shadow shows only while the page is scrolled down.
  if (header) header->setBottomShadowHidden(contentOffset.y <= 0, true);
}

// Buttons and title.

void VELWebViewController::didTapBackButton() {
  // The toolbar can exist before the web view does, so the button actions check for it.
  if (webView_) webView_->goBack();
}

void VELWebViewController::didTapForwardButton() {
  if (webView_) webView_->goForward();
}

void VELWebViewController::didTapReload() {
  if (webView_) webView_->reload();
}

void VELWebViewController::didTapAction() {
  const auto delegate = delegate_.lock();
  if (!delegate || !delegate->implementsShowActionsForURL()) return;
  const auto toolbar = std::dynamic_pointer_cast<VELWebViewToolbar>(footerView_);
  // Takes the web view's current request rather than request_, since the user may have followed
  // links. The URL stays empty when there is no web view or no request.
  const auto currentRequest = webView_ ? webView_->request() : std::nullopt;
  const auto url = currentRequest ? std::optional(currentRequest->url()) : std::nullopt;
  // With a footer that is not the toolkit's toolbar the rectangle is empty, and the footer is
  // still passed along.
  const auto fromRect = toolbar ? toolbar->actionButton()->frame() : platform::Rect{};
  delegate->webViewControllerShowActionsForURL(*this, url, fromRect, footerView_);
}

void VELWebViewController::didTapClose() {
  dismissViewController(true);
}

// Must accept exactly the names that performAction handles itself; other names are left to the
// base class in both.
bool VELWebViewController::canPerformAction(std::string_view action,
                                            const platform::Responder* sender) const {
  for (const auto known :
       {kBackAction, kForwardAction, kReloadAction, kActionAction, kCloseAction}) {
    if (action == known) return true;
  }
  return platform::ViewController::canPerformAction(action, sender);
}

void VELWebViewController::performAction(std::string_view action, platform::Responder* sender) {
  if (action == kBackAction) return didTapBackButton();
  if (action == kForwardAction) return didTapForwardButton();
  if (action == kReloadAction) return didTapReload();
  if (action == kActionAction) return didTapAction();
  if (action == kCloseAction) return didTapClose();
  platform::ViewController::performAction(action, sender);
}

void VELWebViewController::showSpinner() {
  if (!activityBarButtonItem_) return;
  // The right bar button belongs to the spinner: another item placed there is replaced when a load
  // starts and is not put back by hideSpinner.
  navigationItem.get()->setRightBarButtonItem(activityBarButtonItem_);
  activityIndicator_->startAnimating();
}

void VELWebViewController::hideSpinner() {
  if (activityIndicator_) activityIndicator_->stopAnimating();
  navigationItem.get()->setRightBarButtonItem(nullptr);
}

// If the title is "News" and two loads start in a row, the first saves "News" and the second saves
// nothing, so a failure brings "News" back.
void VELWebViewController::showLoadingTitle() {
  // Keep the title from before the first of several loads in a row, so that a failure
  // restores the page's title rather than the loading text.
  if (!showingLoadingTitle_) previousTitle_ = title.get();
  title.set(VELWebResources::webLoadingString());
  showingLoadingTitle_ = true;
}

// Reads the title from the page by script, so it belongs after the load has finished. A page
// without a title gives an empty one. Clearing the flag lets the next start save this title.
void VELWebViewController::showPageTitle() {
  title.set(
      std::string(platform::trimmedAsciiWhitespace(webView_->evaluateScript("document.title"))));
  showingLoadingTitle_ = false;
}

// Must run whenever the footer or the delegate changes, as the button shows only with a live
// delegate that implements the action.
void VELWebViewController::updateToolbarActionButtonVisibility() {
  const auto toolbar = std::dynamic_pointer_cast<VELWebViewToolbar>(footerView_);
  if (!toolbar) return;
  const auto delegate = delegate_.lock();
  toolbar->actionButton()->setHidden(!delegate || !delegate->implementsShowActionsForURL());
}

// Algorithms.

bool VELWebViewController::toolbarHiddenByStyle() const {
  // Without a web view there is no history, so this counts as unable to go back.
  const bool canGoBack = webView_ && webView_->canGoBack();
  switch (toolbarStyle_) {
    case VELWebViewToolbarStyleDefault:
      return !modal_ && !canGoBack;
    case VELWebViewToolbarStyleWhenCanGoBack:
      return !canGoBack;
    case VELWebViewToolbarStyleNever:
      return true;
    // The always style ends up here together with unknown values.
    default:
      return false;
  }
}

// The back and forward buttons are set first, so they are right even when the bar itself is left
// alone. showAlways outranks every style: after a failed load the bar shows even under the never
// style. Without a navigation controller only the buttons change.
void VELWebViewController::updateToolbar(bool showAlways, bool animated) {
  const auto toolbar = std::dynamic_pointer_cast<VELWebViewToolbar>(footerView_);
  if (!toolbar) return;
  toolbar->forwardButton()->setEnabled(webView_ && webView_->canGoForward());
  toolbar->backButton()->setEnabled(webView_ && webView_->canGoBack());
  const bool hidden = !showAlways && toolbarHiddenByStyle();
  const auto navigation = vel_navigationController(*this);
  const auto state = navigation ? navigation->topState() : nullptr;
  // While this screen is being pushed, the top state is still the screen below's.
  if (state && state->initiatingController().get() == this) {
    navigation->setFooterViewHidden(hidden, animated);
  }
}
