/*
 * Runs the first step of set-up as a screen that is also the session's delegate. create() builds
 * the controller and then start() makes the next button, takes the delegate role and begins the
 * session. The session's answer comes back through one of two callbacks: success sets
 * hasLoadedDeviceInfo_ and swaps the spinner in the bar for the next button, while failure leads
 * to a version screen, a lost-hotspot screen or a retry dialog. Tapping next hands the same
 * session on to the code screen.
 */
#include "App/Classes/UI/SetupDeviceIntroViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/LostHotspotConnectionViewController.h"
#include "App/Classes/UI/SetupDeviceIntroView.h"
#include "App/Classes/UI/SetupDeviceVerifyCodeViewController.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "App/Classes/UI/VersionErrorViewController.h"
#include "SetupLib/Source/PlixSetupError.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace {

// The small grey spinner of the bar, padded 8 pt left and right.
std::shared_ptr<platform::View> paddedIndicator(
    const std::shared_ptr<platform::ActivityIndicatorView>& indicator) {
  // The size is read after sizeToFit, since the padding is derived from it: a spinner 20 wide gets
  // a container 36 wide and sits at x = 8, leaving 8 on its right.
  indicator->sizeToFit();
  const auto size = indicator->bounds().size;
  auto padding = platform::View::make(platform::Rect(0, 0, size.width + 16, size.height));
  indicator->setFrame(platform::Rect(8, 0, size.width, size.height));
  padding->addSubview(indicator);
  return padding;
}

}  // namespace

std::shared_ptr<SetupDeviceIntroViewController> SetupDeviceIntroViewController::create(
    std::shared_ptr<SetupSession> session) {
  auto controller = std::make_shared<SetupDeviceIntroViewController>(
      platform::PassKey<SetupDeviceIntroViewController>(), std::move(session));
  // Kept out of the constructor because start() calls shared_from_this(), which works only once a
  // shared_ptr owns the object.
  controller->start();
  return controller;
}

SetupDeviceIntroViewController::SetupDeviceIntroViewController(
    platform::PassKey<SetupDeviceIntroViewController>, std::shared_ptr<SetupSession> session)
    : session_(std::move(session)) {
  PLATFORM_ASSERT(session_ != nullptr, "Setup session shouldn't be nil");
  title.set(AppLocalizedString("SETUP_INTRO_TITLE"));
  // Must exist before start(), whose updateRightBarButtonItem() call goes through this item
  // without a null check.
  navigationItem.set(std::make_shared<platform::NavigationItem>());
  loadingActivityIndicator_ = platform::View::make<platform::ActivityIndicatorView>(
      {}, platform::ActivityIndicatorViewStyle::Gray);
  loadingBarButton_ =
      std::make_shared<platform::BarButtonItem>(paddedIndicator(loadingActivityIndicator_));
}

void SetupDeviceIntroViewController::start() {
  auto nextButton = AppPrimaryButtonView(AppLocalizedString("NEXT_BUTTON"), shared_from_this(),
                                         std::string(kNextAction));
  nextButton->setAccessibilityIdentifier(kNextButtonIdentifier);
  nextBarButtonItem_ = std::make_shared<platform::BarButtonItem>(nextButton);
  // The delegate is set before the session begins, so that an early answer reaches this screen.
  // The next button is already built by then, so a callback arriving inside beginSession() can put
  // it in the bar, and the update below reads the same flag and agrees with it.
  session_->setDelegate(selfAsDelegate());
  session_->beginSession();
  updateRightBarButtonItem();
}

std::shared_ptr<SetupSessionDelegate> SetupDeviceIntroViewController::selfAsDelegate() {
  // shared_from_this() gives a pointer to a base type, so it is cast down to this class first;
  // from there it converts to the delegate interface and still shares ownership of the controller.
  return std::static_pointer_cast<SetupDeviceIntroViewController>(shared_from_this());
}

void SetupDeviceIntroViewController::loadView() {
  auto view = platform::View::make<SetupDeviceIntroView>();
  view->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  setView(view);
}

void SetupDeviceIntroViewController::updateRightBarButtonItem() {
  // The flag alone decides what the bar shows, so this can be called repeatedly and in any order
  // with the callbacks.
  if (hasLoadedDeviceInfo_) {
    loadingActivityIndicator_->stopAnimating();
    navigationItem.get()->setRightBarButtonItem(nextBarButtonItem_);
  } else {
    loadingActivityIndicator_->startAnimating();
    navigationItem.get()->setRightBarButtonItem(loadingBarButton_);
  }
}

void SetupDeviceIntroViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  updateRightBarButtonItem();
}

void SetupDeviceIntroViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // Pairs with pauseSession() in viewWillDisappear(). The delegate is taken again on each
  // appearance because the later screens claim it for themselves, and coming back must return the
  // callbacks here.
  session_->resumeSession();
  session_->setDelegate(selfAsDelegate());
}

void SetupDeviceIntroViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  session_->pauseSession();
}

void SetupDeviceIntroViewController::didTapNext() {
  // Without a navigation controller the tap does nothing. The pushed screen shares this session
  // rather than starting another.
  if (auto navigation = vel_navigationController(*this))
    navigation->pushViewController(SetupDeviceVerifyCodeViewController::create(session_), true);
}

bool SetupDeviceIntroViewController::canPerformAction(std::string_view action,
                                                      const platform::Responder* sender) const {
  // Must accept the same action that performAction() handles; other actions go to the base class
  // in both.
  return action == kNextAction || ViewController::canPerformAction(action, sender);
}

void SetupDeviceIntroViewController::performAction(std::string_view action,
                                                   platform::Responder* sender) {
  if (action == kNextAction) return didTapNext();
  ViewController::performAction(action, sender);
}

void SetupDeviceIntroViewController::setupSessionDidGetInfo(
    SetupSession&, const std::shared_ptr<SetupPlixDevice>&) {
  hasLoadedDeviceInfo_ = true;
  updateRightBarButtonItem();
}

void SetupDeviceIntroViewController::setupSessionDidFailToGetDeviceInfo(
    SetupSession&, const std::shared_ptr<SetupPlixDevice>&,
    const std::optional<platform::Error>& error) {
  // The checks run from the most specific cause to the most general. An unknown protocol is tested
  // first and returns, so it never offers a retry; the domain is compared along with the code
  // because a code has meaning only within its domain.
  if (error && error->domain() == PlixSetupError::kDomain &&
      error->code() == PlixSetupError::kUnknownSetupProtocol) {
    presentViewController(std::make_shared<VersionErrorViewController>(), true);
    return;
  }
  // A true result means the failure has been taken over by that screen, so the session is
  // cancelled and no retry dialog follows.
  if (LostHotspotConnectionViewController::presentInViewController(shared_from_this(), session_)) {
    setupscreens::app()->cancelSetupSession();
    return;
  }
  auto dialog = VELAlertView::errorDialogWithDefaultAcknowledgeAction(false);
  dialog->setOwner(weak_from_this());
  dialog->setTitle(AppLocalizedString("SETUP_DEVICE_CONNECTION_ERROR"));
  // The dialog's action holds the session weakly, so an open dialog does not keep it alive; if the
  // session has gone, trying again does nothing.
  std::weak_ptr<SetupSession> weakSession = session_;
  dialog->addTitle(AppLocalizedString("TRY_AGAIN_BUTTON"), [weakSession] {
    if (auto strong = weakSession.lock()) strong->retryDeviceInfoRequest();
  });
  dialog->show();
}
