/*
 * Gives view controller tests a controlled environment and a controller that logs its callbacks.
 * ControllerTest installs a shared screen and application, then opens a window, and its destructor
 * takes them down again. Controllers from make() write to the fixture's one log, so the order of
 * callbacks across several controllers can be compared. They keep a reference to that log and must
 * not call back after the fixture is gone.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform::test {

using Log = std::vector<std::string>;

// Writes every lifecycle, appearance, containment, rotation and memory callback to a log.
class RecordingController : public ViewController {
 public:
  RecordingController(Log& log, std::string name) : log_(log), name_(std::move(name)) {}

  void viewDidLoad() override { write("didLoad"); }
  void viewWillAppear(bool animated) override { write("willAppear", animated); }
  void viewDidAppear(bool animated) override { write("didAppear", animated); }
  void viewWillDisappear(bool animated) override { write("willDisappear", animated); }
  void viewDidDisappear(bool animated) override { write("didDisappear", animated); }
  // Layout entries appear just when logsLayout is set, so other tests need not predict layout
  // passes.
  void viewWillLayoutSubviews() override {
    if (logsLayout) write("willLayout");
  }
  void viewDidLayoutSubviews() override {
    if (logsLayout) write("didLayout");
  }
  void didReceiveMemoryWarning() override { write("memoryWarning"); }
  void willMoveToParentViewController(const std::shared_ptr<ViewController>& parent) override {
    write(std::string("willMoveTo ") + (parent ? "parent" : "none"));
  }
  void didMoveToParentViewController(const std::shared_ptr<ViewController>& parent) override {
    write(std::string("didMoveTo ") + (parent ? "parent" : "none"));
  }
  void willRotateToInterfaceOrientation(InterfaceOrientation o, double duration) override {
    // The duration is logged in whole tenths of a second, cut off rather than rounded: 0.4 gives 4
    // and 0.25 gives 2.
    write("willRotate " + std::to_string(static_cast<int>(o)) + " " +
          std::to_string(static_cast<int>(duration * 10)));
    // The entry is written before the base class runs, so it precedes anything the base call
    // causes to be logged.
    ViewController::willRotateToInterfaceOrientation(o, duration);
  }
  void willAnimateRotationToInterfaceOrientation(InterfaceOrientation o, double d) override {
    write("willAnimate " + std::to_string(static_cast<int>(o)));
    ViewController::willAnimateRotationToInterfaceOrientation(o, d);
  }
  void didRotateFromInterfaceOrientation(InterfaceOrientation o) override {
    write("didRotate " + std::to_string(static_cast<int>(o)));
    ViewController::didRotateFromInterfaceOrientation(o);
  }

  bool shouldAutorotate() const override { return autorotates; }
  bool prefersStatusBarHidden() const override { return hidesStatusBar; }
  StatusBarStyle preferredStatusBarStyle() const override { return style; }
  std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const override {
    return statusBarChild;
  }

  bool logsLayout = false;
  bool autorotates = true;
  bool hidesStatusBar = false;
  StatusBarStyle style = StatusBarStyle::Default;
  std::shared_ptr<ViewController> statusBarChild;

 private:
  void write(const std::string& what) { log_.push_back(name_ + " " + what); }
  // A controller named "a" logs "a willAppear animated", or plain "a willAppear" without
  // animation.
  void write(const std::string& what, bool animated) {
    write(what + (animated ? " animated" : ""));
  }

  Log& log_;
  std::string name_;
};

// A fresh main screen of the profile and a fresh application, a manual clock and one window.
class ControllerTest {
 public:
  explicit ControllerTest(PlatformProfile profile = PlatformProfile::phone()) {
    Screen::setMain(std::make_shared<Screen>(profile));
    Application::setShared(std::make_shared<Application>(lifecycle));
    window = Window::make();
    window->makeKeyAndVisible();
  }
  // Members are destroyed after this body, so the window is released by hand while the application
  // and screen are still set. Clearing both shared objects keeps them out of the next test.
  ~ControllerTest() {
    window.reset();
    Application::setShared(nullptr);
    Screen::setMain(nullptr);
  }
  // A copy's destructor would clear the shared screen and application while the first fixture
  // still needs them.
  ControllerTest(const ControllerTest&) = delete;
  ControllerTest& operator=(const ControllerTest&) = delete;

  std::shared_ptr<RecordingController> make(const std::string& name) {
    return std::make_shared<RecordingController>(log, name);
  }
  // Makes `child` a child of `parent` with its view in the parent's view, as containers do.
  static void embed(const std::shared_ptr<ViewController>& parent,
                    const std::shared_ptr<ViewController>& child) {
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    // Sent last, once the child's view is in place. Nothing else in this helper reports the end of
    // the move.
    child->didMoveToParentViewController(parent);
  }
  void run(double seconds = 1) { RunLoop::main().runFor(seconds); }

  ScopedManualClock clock;
  NotificationCenter center;
  // Built from center, which therefore has to be declared above it.
  ApplicationLifecycle lifecycle{center};
  Log log;
  // Filled in the constructor body, not here, because a member initializer would run before the
  // screen and application are set.
  std::shared_ptr<Window> window;
};

}  // namespace platform::test
