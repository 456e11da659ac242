#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Error.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Observable.h"
#include "platform/ui/PlatformProfile.h"

namespace platform {

class Responder;
class ViewController;
class Window;

// Status-bar notifications go to the default notification centre, with no sender.
// Posted with the new orientation (InterfaceOrientation) under the orientation key before the
// interface turns, and with the previous one after it turned.
inline constexpr const char* kApplicationWillChangeStatusBarOrientationNotification =
    "ApplicationWillChangeStatusBarOrientationNotification";
inline constexpr const char* kApplicationDidChangeStatusBarOrientationNotification =
    "ApplicationDidChangeStatusBarOrientationNotification";
// Posted with the new frame (Rect) under the frame key before the status bar's frame changes
// (it turns, hides or shows), and with the previous frame after it changed.
inline constexpr const char* kApplicationWillChangeStatusBarFrameNotification =
    "ApplicationWillChangeStatusBarFrameNotification";
inline constexpr const char* kApplicationDidChangeStatusBarFrameNotification =
    "ApplicationDidChangeStatusBarFrameNotification";
inline constexpr const char* kApplicationStatusBarOrientationUserInfoKey =
    "ApplicationStatusBarOrientationUserInfoKey";
inline constexpr const char* kApplicationStatusBarFrameUserInfoKey =
    "ApplicationStatusBarFrameUserInfoKey";

enum class StatusBarStyle : std::int32_t { Default = 0, LightContent = 1 };

enum class ApplicationState { Active, Inactive, Background };

// The running application on the main screen: its status bar, its windows, the device's
// orientation, its life (foreground, background, memory warnings) and the hand-over of URLs to
// other programs. The host (desktop window or test driver) reports what the device does through
// rotate, enterBackground, enterForeground and receiveMemoryWarning. Main thread only.
class Application {
 public:
  static constexpr float kStatusBarHeight = 20;
  // A quarter turn of the interface; a half turn takes twice as long.
  static constexpr double kRotationDuration = 0.4;

  // Lifecycle changes go through the given one (the process's by default) and so post on its
  // notification centre.
  explicit Application(ApplicationLifecycle& lifecycle = ApplicationLifecycle::shared());
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The documented shared instance, made on first use; tests install a fresh one.
  static std::shared_ptr<Application> shared();
  static void setShared(std::shared_ptr<Application> application);

  // The program's delegate, held strongly; none until the program sets it.
  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // Status bar, along the top edge of the screen in its current orientation; a zero rectangle
  // while hidden. The host draws it.
  Rect statusBarFrame() const;
  InterfaceOrientation statusBarOrientation() const;
  bool isStatusBarHidden() const { return statusBarHidden_.get(); }
  void setStatusBarHidden(bool hidden, bool animated = false);
  StatusBarStyle statusBarStyle() const { return statusBarStyle_.get(); }
  void setStatusBarStyle(StatusBarStyle style, bool animated = false);
  // The spinning network-activity mark in the status bar; the host draws it.
  bool isNetworkActivityIndicatorVisible() const { return networkActivityIndicatorVisible_; }
  void setNetworkActivityIndicatorVisible(bool visible) {
    networkActivityIndicatorVisible_ = visible;
  }
  ObservationToken observeStatusBarHidden(std::function<void(bool hidden)> observer);
  ObservationToken observeStatusBarStyle(std::function<void(StatusBarStyle style)> observer);
  // Where controllers choose the status bar's look, asks the controller that decides it (the
  // root of the topmost visible window with one, past what it presents full screen and the
  // children it names) and applies its answers.
  void updateStatusBarAppearance();

  // Windows of the main screen: the key one and the visible ones, lowest level first.
  std::shared_ptr<Window> keyWindow() const;
  std::vector<std::shared_ptr<Window>> windows() const;
  // Sends the action to the target, or along the responder chain from the key window's first
  // responder when the target is null; false when nothing took it.
  bool sendAction(std::string_view action, const std::shared_ptr<Responder>& target,
                  Responder* sender);

  // Hands the URL to the program of the user's desktop that handles its scheme (the shared
  // UrlLauncher, which the desktop host maps to the desktop and tests replace). False when no
  // program opened it, with the launcher's reason in error when one is given.
  bool canOpenURL(const std::string& url) const;
  bool openURL(const std::string& url);
  bool openURL(const std::string& url, Error* error);

  // The device turned. The interface follows when the deciding controller lets it (it
  // autorotates and supports the orientation): the windows take the turned screen bounds in a
  // rotation animation, and the controllers hear will rotate, will animate (inside the
  // animation) and did rotate (when it ends).
  void rotate(InterfaceOrientation orientation);
  InterfaceOrientation deviceOrientation() const { return deviceOrientation_; }
  // Turns the interface to the device's orientation if the deciding controller now allows it.
  void attemptRotationToDeviceOrientation();
  // Whether the interface would stand in the orientation were the device turned there now: it
  // stands there already, or the deciding controller lets it turn there.
  bool interfaceFollows(InterfaceOrientation orientation) const;

  ApplicationState applicationState() const;
  // Posts the did-enter-background notification.
  void enterBackground();
  // Posts the will-enter-foreground notification (the state is inactive meanwhile).
  void enterForeground();
  // Posts the did-become-active notification (in the foreground only).
  void becomeActive();
  // Posts the memory-warning notification; then the windows' controllers (roots, their
  // children and what they present) hear it.
  void receiveMemoryWarning();

 private:
  std::shared_ptr<ViewController> decidingController() const;
  Rect statusBarFrameFor(InterfaceOrientation orientation, bool hidden) const;
  void turnInterface(InterfaceOrientation orientation);

  ApplicationLifecycle& lifecycle_;
  std::shared_ptr<ApplicationDelegate> delegate_;
  bool enteringForeground_ = false;
  InterfaceOrientation deviceOrientation_;
  Observable<bool> statusBarHidden_{false};
  Observable<StatusBarStyle> statusBarStyle_{StatusBarStyle::Default};
  bool networkActivityIndicatorVisible_ = false;
};

}  // namespace platform
