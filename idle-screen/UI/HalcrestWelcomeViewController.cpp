/*
 * Runs the welcome page: loadView registers both buttons with action names, performAction maps
 * these names back to the two tap methods, and each of those marks the page as seen and moves the
 * app to another state. The seen flag lives in the user defaults, so it outlasts the controller
 * and can be queried without one.
 */
#include "idle-screen/UI/HalcrestWelcomeViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/AppResources.h"
#include "idle-screen/UI/HalcrestAppDelegateServices.h"
#include "platform/core/UserDefaults.h"

namespace {

// Each name is used when the button is registered, in canPerformAction and in performAction;
// sharing the constant keeps the three in step.
constexpr std::string_view kOkAction = "didTapOkButton:";
constexpr std::string_view kCancelAction = "didTapCancelButton:";

}  // namespace

std::shared_ptr<HalcrestWelcomeViewController> HalcrestWelcomeViewController::create(
    std::shared_ptr<HalcrestAppServices> services) {
  // Lets a caller pass its own services; the constructor does no such replacement and stores a
  // null as given, which the tap methods would then dereference.
  if (!services) services = std::make_shared<HalcrestAppDelegateServices>();
  return std::make_shared<HalcrestWelcomeViewController>(std::move(services));
}

HalcrestWelcomeViewController::HalcrestWelcomeViewController(
    std::shared_ptr<HalcrestAppServices> services)
    : services_(std::move(services)) {}

bool HalcrestWelcomeViewController::hasSeenHalcrestWelcomeScreen() {
  return platform::UserDefaults::standard()->boolForKey(kHasSeenWelcomeScreenKey);
}

// Only ever writes true; nothing in this class clears the flag.
void HalcrestWelcomeViewController::setHasSeenHalcrestWelcomeScreen() {
  platform::UserDefaults::standard()->setBool(kHasSeenWelcomeScreenKey, true);
}

void HalcrestWelcomeViewController::loadView() {
  auto view = platform::View::make<HalcrestWelcomeView>();
  // All four margins may flex but neither width nor height does.
  view->setAutoresizingMask(
      platform::AutoresizingFlexibleLeftMargin | platform::AutoresizingFlexibleRightMargin |
      platform::AutoresizingFlexibleTopMargin | platform::AutoresizingFlexibleBottomMargin);
  // Needs the controller to be owned by a shared_ptr already, as create arranges; for this reason
  // the targets cannot be registered in the constructor.
  const auto self = shared_from_this();
  view->okButton()->addTarget(self, std::string(kOkAction), platform::ControlEventTouchUpInside);
  view->cancelButton()->addTarget(self, std::string(kCancelAction),
                                  platform::ControlEventTouchUpInside);
  setView(std::move(view));
  title.set(AppLocalizedString("HALCREST_INTRO_TITLE"));
}

std::shared_ptr<HalcrestWelcomeView> HalcrestWelcomeViewController::welcomeView() {
  // Null if the current view is of another type.
  return std::dynamic_pointer_cast<HalcrestWelcomeView>(view());
}

void HalcrestWelcomeViewController::didTapOkButton() {
  // Stored before the transition, so anything that runs during the state change already finds the
  // page marked as seen. Cancel keeps the same order.
  setHasSeenHalcrestWelcomeScreen();
  services_->transitionToAppState(AppDelegate::kAppStateIdleScreenHome);
}

void HalcrestWelcomeViewController::didTapCancelButton() {
  setHasSeenHalcrestWelcomeScreen();
  services_->transitionToAppState(AppDelegate::kAppStateDeviceList);
}

bool HalcrestWelcomeViewController::canPerformAction(std::string_view action,
                                                     const Responder* sender) const {
  // Has to accept the same names that performAction handles; other names are left to the base
  // class in both.
  return action == kOkAction || action == kCancelAction ||
         ViewController::canPerformAction(action, sender);
}

void HalcrestWelcomeViewController::performAction(std::string_view action, Responder* sender) {
  if (action == kOkAction) return didTapOkButton();
  if (action == kCancelAction) return didTapCancelButton();
  ViewController::performAction(action, sender);
}
