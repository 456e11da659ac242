/*
 * Runs the device search behind the start screen. An appearance gets the scanner going, arms the
 * timeout, puts the view in its loading state and registers this controller as listener; a
 * disappearance takes back the timer and the registration but leaves the scanner running. From
 * loading, either a device moves the app to the device list or the timer switches the view to its
 * no-device state. Button taps arrive as action strings, which performAction maps to methods.
 */
#include "App/Classes/UI/StartupViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/AddDeviceHelpViewController.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/ConnectDeviceHelpViewController.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "App/Classes/UI/StartupView.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

StartupViewController::StartupViewController() {
  title.set(AppLocalizedString("STARTUP_TITLE"));
  navigationItem.set(std::make_shared<platform::NavigationItem>());
}

// The cast goes to this class first, since shared_from_this() yields a base type; the conversion
// to the listener base then shares the same ownership. Adding and removing both go through here,
// so the scanner is handed the same object both times.
std::shared_ptr<SetupDeviceScannerListener> StartupViewController::selfAsListener() {
  return std::static_pointer_cast<StartupViewController>(shared_from_this());
}

void StartupViewController::loadView() {
  startupView_ = platform::View::make<StartupView>();
  startupView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                    platform::AutoresizingFlexibleHeight);
  const auto self = shared_from_this();
  startupView_->addDeviceHelpButton()->addTarget(self, std::string(kAddDeviceHelpAction),
                                                 platform::ControlEventTouchUpInside);
  startupView_->connectDeviceHelpButton()->addTarget(self, std::string(kConnectDeviceHelpAction),
                                                     platform::ControlEventTouchUpInside);
  setView(startupView_);
}

// Returning to this screen starts the search afresh: a new timeout, and the loading state even if
// the view last showed that nothing was found. The timeout handler asserts that loading state, so
// the two belong together.
void StartupViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  const auto app = setupscreens::app();
  const auto& scanner = app->deviceManager();
  if (!scanner->isScanning()) scanner->startScan();
  scheduleScanTimeoutTimer();
  startupView_->transitionToState(StartupView::kStateLoading, animated);
  scanner->addSetupListener(selfAsListener());
  if (scanner->setupDevices().empty()) return;
  // Not from inside the appearance: the app may be putting this screen on show right now, and
  // would then record its own state after this one.
  platform::DispatchQueue::main()->async([weakApp = std::weak_ptr<AppDelegate>(app)] {
    // The queued block holds the app weakly, so it does not prolong the app's life and does
    // nothing once the app is gone.
    if (const auto strong = weakApp.lock())
      strong->transitionToAppState(AppDelegate::kAppStateDeviceList);
  });
}

void StartupViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  setupscreens::app()->deviceManager()->removeSetupListener(selfAsListener());
  // Moving out of the field also empties it, so hasScanTimeoutTimer() answers false from here on.
  // A timer left running could fire while the screen is away.
  if (auto timer = std::move(scanTimeoutTimer_)) timer->invalidate();
}

// Cancels a pending timer first, so at most one timeout is under way. The timer gets a weak
// pointer and so does not keep the controller alive.
void StartupViewController::scheduleScanTimeoutTimer() {
  if (scanTimeoutTimer_) scanTimeoutTimer_->invalidate();
  scanTimeoutTimer_ = platform::Timer::scheduledWeak(
      kScanTimeout,
      std::weak_ptr<StartupViewController>(
          std::static_pointer_cast<StartupViewController>(shared_from_this())),
      &StartupViewController::scanTimeoutTimerDidFire, false);
}

void StartupViewController::scanTimeoutTimerDidFire(platform::Timer&) {
  PLATFORM_ASSERT(startupView_->state() == StartupView::kStateLoading,
                  "Scan timed out when not loading");
  scanTimeoutTimer_.reset();
  startupView_->transitionToState(StartupView::kStateNoDeviceFound, true);
  // The side-panel button first appears here, after a search without result; nothing in this class
  // removes it when a later search begins.
  auto sidebar = std::make_shared<platform::BarButtonItem>(AppImageNamed("header_button_sidebar"),
                                                           platform::BarButtonItemStyle::Plain);
  sidebar->setTarget(shared_from_this(), std::string(setupscreens::kNavButtonAction));
  navigationItem.get()->setLeftBarButtonItem(sidebar);
}

void StartupViewController::scanStarted() {
  scanStartTime_ = platform::Clock::current().now();
}

void StartupViewController::setupDeviceDidComeOnline(const std::shared_ptr<SetupPlixDevice>&) {
  const auto app = setupscreens::app();
  if (const auto& log = app->analyticsLog())
    log->addLoggingEventWithType(kFirstDeviceEvent, scanStartTime_,
                                 platform::Clock::current().now() - scanStartTime_, 2,
                                 std::nullopt);
  app->transitionToAppState(AppDelegate::kAppStateDeviceList);
}

// Without a navigation controller around this screen the tap has no effect.
void StartupViewController::addDeviceHelp() {
  if (auto navigation = vel_navigationController(*this))
    navigation->pushViewController(std::make_shared<AddDeviceHelpViewController>(), true);
}

void StartupViewController::connectDeviceHelp() {
  if (auto navigation = vel_navigationController(*this))
    navigation->pushViewController(std::make_shared<ConnectDeviceHelpViewController>(), true);
}

// Has to name the same actions as performAction; other actions are left to the base class.
bool StartupViewController::canPerformAction(std::string_view action,
                                             const platform::Responder* sender) const {
  return action == kAddDeviceHelpAction || action == kConnectDeviceHelpAction ||
         action == setupscreens::kNavButtonAction ||
         ViewController::canPerformAction(action, sender);
}

void StartupViewController::performAction(std::string_view action, platform::Responder* sender) {
  if (action == kAddDeviceHelpAction) return addDeviceHelp();
  if (action == kConnectDeviceHelpAction) return connectDeviceHelp();
  if (action == setupscreens::kNavButtonAction) {
    // This controller has no handling of its own for the side panel, so the action travels on to a
    // responder further up.
    setupscreens::sendUpResponderChain(*this, action);
    return;
  }
  ViewController::performAction(action, sender);
}
