/*
 * Ties the main screen, its windows and their controllers to what the host reports about the
 * device. Orientation has two sides: the device's is stored here, while the interface's is read
 * from the screen and follows only if the deciding controller agrees. Status bar changes and turns
 * announce the coming state, change it, then announce the previous one, so observers can compare
 * both. Lifecycle calls go to the lifecycle object and URLs to the shared launcher.
 */
#include "platform/ui/Application.h"

#include "platform/core/Assert.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SharedInstance.h"
#include "platform/system/UrlLauncher.h"
#include "platform/ui/DisplayDamage.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

SharedInstance<Application>& sharedSlot() {
  static SharedInstance<Application> application;
  return application;
}

// Portrait to upside down counts as 2 and takes 0.8 seconds; portrait to either landscape counts
// as 1 and takes 0.4. Equal orientations would also give 2, so callers must rule them out first.
int quarterTurns(InterfaceOrientation from, InterfaceOrientation to) {
  const auto upright = [](InterfaceOrientation o) {
    return o == InterfaceOrientation::Portrait || o == InterfaceOrientation::PortraitUpsideDown;
  };
  return upright(from) == upright(to) ? 2 : 1;
}

}  // namespace

// The device starts out in the screen's orientation, so no turn is pending until rotate reports
// another one.
Application::Application(ApplicationLifecycle& lifecycle)
    : lifecycle_(lifecycle), deviceOrientation_(Screen::main()->orientation()) {}

std::shared_ptr<Application> Application::shared() {
  PLATFORM_ASSERT_MAIN_THREAD();
  return sharedSlot().get([] { return std::make_shared<Application>(); });
}

void Application::setShared(std::shared_ptr<Application> application) {
  PLATFORM_ASSERT_MAIN_THREAD();
  sharedSlot().set(std::move(application));
}

InterfaceOrientation Application::statusBarOrientation() const {
  return Screen::main()->orientation();
}

// Takes the orientation and visibility as arguments instead of reading them, so that the
// will-change notifications can carry a frame that is not yet in effect.
Rect Application::statusBarFrameFor(InterfaceOrientation orientation, bool hidden) const {
  if (hidden) return Rect::zero();
  const PlatformProfile& profile = Screen::main()->profile();
  const Size portrait = profile.screenSize;
  // With a fixed coordinate space the bar stays at the origin and just its width changes.
  // Otherwise it moves to another edge: on a 320 × 480 screen LandscapeLeft gives x 300, width 20
  // and height 480.
  if (profile.features.fixedCoordinateSpace) {
    const float width = isLandscape(orientation) ? portrait.height : portrait.width;
    return {0, 0, width, kStatusBarHeight};
  }
  // Along the interface's top edge, in the screen's portrait coordinates.
  switch (orientation) {
    case InterfaceOrientation::PortraitUpsideDown:
      return {0, portrait.height - kStatusBarHeight, portrait.width, kStatusBarHeight};
    case InterfaceOrientation::LandscapeLeft:
      return {portrait.width - kStatusBarHeight, 0, kStatusBarHeight, portrait.height};
    case InterfaceOrientation::LandscapeRight:
      return {0, 0, kStatusBarHeight, portrait.height};
    default:
      return {0, 0, portrait.width, kStatusBarHeight};
  }
}

Rect Application::statusBarFrame() const {
  return statusBarFrameFor(statusBarOrientation(), isStatusBarHidden());
}

void Application::setStatusBarHidden(bool hidden, bool /*animated*/) {
  if (hidden == isStatusBarHidden()) return;
  // Must be read before the flag changes, since the frame is computed from it and the did-change
  // notification reports the old one.
  const Rect before = statusBarFrame();
  auto& center = NotificationCenter::defaultCenter();
  center.post(
      kApplicationWillChangeStatusBarFrameNotification,
      {{kApplicationStatusBarFrameUserInfoKey, statusBarFrameFor(statusBarOrientation(), hidden)}});
  // Set between the two posts, so will-change observers still read the old state and did-change
  // observers the new.
  statusBarHidden_.set(hidden);
  DisplayDamage::note();
  center.post(kApplicationDidChangeStatusBarFrameNotification,
              {{kApplicationStatusBarFrameUserInfoKey, before}});
}

// The style leaves the frame as it is, so no frame notification is posted, but the display is
// still marked as changed.
void Application::setStatusBarStyle(StatusBarStyle style, bool /*animated*/) {
  statusBarStyle_.set(style);
  DisplayDamage::note();
}

ObservationToken Application::observeStatusBarHidden(std::function<void(bool)> observer) {
  return statusBarHidden_.observe(std::move(observer));
}

ObservationToken Application::observeStatusBarStyle(std::function<void(StatusBarStyle)> observer) {
  return statusBarStyle_.observe(std::move(observer));
}

std::shared_ptr<ViewController> Application::decidingController() const {
  // The list runs from the lowest level up, so the reverse walk finds the topmost window first.
  // Windows without a root controller are passed over.
  const auto windows = Screen::main()->windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (const auto& root = (*it)->rootViewController()) return root->topFullScreenController();
  }
  return nullptr;
}

void Application::updateStatusBarAppearance() {
  if (!Screen::main()->profile().features.controllerBasedStatusBar) return;
  const auto decider = decidingController();
  if (!decider) return;
  // Hiding and style are followed down separate chains, because a controller may name one child
  // for the first and another for the second. The last controller in each chain answers.
  auto hiding = decider;
  while (auto child = hiding->childViewControllerForStatusBarHidden()) hiding = child;
  auto styling = decider;
  while (auto child = styling->childViewControllerForStatusBarStyle()) styling = child;
  setStatusBarHidden(hiding->prefersStatusBarHidden());
  setStatusBarStyle(styling->preferredStatusBarStyle());
}

std::shared_ptr<Window> Application::keyWindow() const {
  return Window::keyWindow();
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
  return Screen::main()->windows();
}

bool Application::sendAction(std::string_view action, const std::shared_ptr<Responder>& target,
                             Responder* sender) {
  return Responder::sendAction(action, target, sender);
}

bool Application::canOpenURL(const std::string& url) const {
  return UrlLauncher::shared()->canOpenUrl(url);
}

bool Application::openURL(const std::string& url) {
  return openURL(url, nullptr);
}

bool Application::openURL(const std::string& url, Error* error) {
  return UrlLauncher::shared()->openUrl(url, error);
}

void Application::rotate(InterfaceOrientation orientation) {
  PLATFORM_ASSERT(orientation != InterfaceOrientation::Unknown,
                  "the device turns to an orientation");
  // Kept even if the interface refuses to turn, so a later attemptRotationToDeviceOrientation can
  // catch up once the controller allows it.
  deviceOrientation_ = orientation;
  attemptRotationToDeviceOrientation();
}

void Application::attemptRotationToDeviceOrientation() {
  if (deviceOrientation_ == statusBarOrientation() || !interfaceFollows(deviceOrientation_)) return;
  turnInterface(deviceOrientation_);
}

bool Application::interfaceFollows(InterfaceOrientation orientation) const {
  if (orientation == statusBarOrientation()) return true;
  const auto decider = decidingController();
  // With no deciding controller any turn is allowed. Otherwise it must both autorotate and include
  // the orientation in its mask.
  return !decider || (decider->shouldAutorotate() &&
                      (decider->supportedInterfaceOrientations() & orientationMask(orientation)));
}

// Runs the turn in a fixed order: notifications, will-rotate calls, screen orientation, animated
// layout, then did-change notifications. Callers have already checked that the orientation differs
// and is allowed.
void Application::turnInterface(InterfaceOrientation orientation) {
  const InterfaceOrientation old = statusBarOrientation();
  const double duration = kRotationDuration * quarterTurns(old, orientation);
  const auto screen = Screen::main();
  // Gathered once with strong references, so the same controllers hear all three rotation calls
  // even if the windows or presentations change meanwhile.
  std::vector<std::shared_ptr<ViewController>> told;
  for (const auto& window : screen->windows()) {
    if (const auto& root = window->rootViewController()) {
      for (auto& controller : root->presentationChain()) told.push_back(std::move(controller));
    }
  }
  auto& center = NotificationCenter::defaultCenter();
  // Saved before the screen turns, because afterwards statusBarFrame gives the new frame.
  const Rect oldFrame = statusBarFrame();
  center.post(kApplicationWillChangeStatusBarOrientationNotification,
              {{kApplicationStatusBarOrientationUserInfoKey, orientation}});
  center.post(kApplicationWillChangeStatusBarFrameNotification,
              {{kApplicationStatusBarFrameUserInfoKey,
                statusBarFrameFor(orientation, isStatusBarHidden())}});
  for (const auto& controller : told)
    controller->willRotateToInterfaceOrientation(orientation, duration);
  // Comes after the will-rotate calls, which still see the old orientation, and before the
  // animation, whose block reads the turned bounds from the screen.
  screen->setOrientation(orientation);
  View::animate(
      duration,
      [&] {
        for (const auto& window : screen->allWindows()) {
          // The frame is set first so that orienting the content and laying it out work with the
          // new size; the controllers' own changes then join the same animation.
          window->setFrame(screen->bounds());
          window->orientContentToInterface();
          window->layoutIfNeeded();
        }
        for (const auto& controller : told) {
          controller->willAnimateRotationToInterfaceOrientation(orientation, duration);
        }
      },
      [told, old](bool) {
        // The handler owns copies of told and old because it may run after this method has
        // returned, while the animation block borrows its locals by reference.
        for (const auto& controller : told) controller->didRotateFromInterfaceOrientation(old);
      });
  // Posted as soon as animate returns, without waiting for the completion handler, so observers
  // may hear this before the controllers' did-rotate call.
  center.post(kApplicationDidChangeStatusBarOrientationNotification,
              {{kApplicationStatusBarOrientationUserInfoKey, old}});
  center.post(kApplicationDidChangeStatusBarFrameNotification,
              {{kApplicationStatusBarFrameUserInfoKey, oldFrame}});
}

ApplicationState Application::applicationState() const {
  // Checked before the lifecycle's state, so code running during enterForeground sees Inactive
  // whichever state the lifecycle already reports.
  if (enteringForeground_) return ApplicationState::Inactive;
  return lifecycle_.state() == ApplicationLifecycle::State::kForeground
             ? ApplicationState::Active
             : ApplicationState::Background;
}

void Application::enterBackground() {
  lifecycle_.enterBackground();
}

void Application::enterForeground() {
  // Raised around the lifecycle call so that its notification observers see the application as
  // inactive.
  enteringForeground_ = true;
  lifecycle_.enterForeground();
  enteringForeground_ = false;
}

void Application::becomeActive() {
  lifecycle_.becomeActive();
}

void Application::receiveMemoryWarning() {
  lifecycle_.receiveMemoryWarning();
  for (const auto& window : Screen::main()->allWindows()) {
    // Copies the pointer so the root stays alive while its tree handles the warning, even if a
    // handler replaces it on the window.
    if (const auto root = window->rootViewController()) {
      root->forEachInTree([](ViewController& controller) { controller.didReceiveMemoryWarning(); });
    }
  }
}

}  // namespace platform
