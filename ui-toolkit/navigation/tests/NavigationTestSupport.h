/*
 * Gives the navigation tests their screens, their delegate and their environment. Screens and
 * delegate write to one shared log in the order they are called, so a test can compare the exact
 * sequence of notices across both. The fixture owns that log and the others hold references to it,
 * so it has to outlive them. A test sets a screen's optional answers through public fields, shows
 * the navigation controller, acts, and reads the log.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/text/FakeTextEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

namespace navtest {

using Log = std::vector<std::string>;

// A screen that writes its appearance, containment and push/pop notices to a log.
class RecordingScreen : public platform::ViewController, public VELUIViewController {
 public:
  // The title equals the name, so the delegate's lines, which use the title, name a screen the
  // same way as the screen's own lines.
  RecordingScreen(Log& log, std::string name) : log_(log), name_(std::move(name)) {
    title.set(name_);
    navigationItem.set(std::make_shared<platform::NavigationItem>());
  }

  void viewWillAppear(bool animated) override { write("willAppear", animated); }
  void viewDidAppear(bool animated) override { write("didAppear", animated); }
  void viewWillDisappear(bool animated) override { write("willDisappear", animated); }
  void viewDidDisappear(bool animated) override { write("didDisappear", animated); }
  bool controllerDidPush(bool animated) override { return write("controllerDidPush", animated); }
  bool controllerDidPop(bool animated) override { return write("controllerDidPop", animated); }

  bool headerViewWillAppear(bool animated) override {
    return writeHeader("headerWillAppear", animated);
  }
  bool headerViewDidAppear(bool animated) override {
    return writeHeader("headerDidAppear", animated);
  }
  bool headerViewWillDisappear(bool animated) override {
    return writeHeader("headerWillDisappear", animated);
  }
  bool headerViewDidDisappear(bool animated) override {
    return writeHeader("headerDidDisappear", animated);
  }
  // Only the target rectangle is logged; the false passed on keeps the animated suffix off the
  // line.
  bool viewportWillChange(bool, const platform::Rect&, const platform::Rect& to) override {
    return writeHeader("viewportWillChange to " + to.description(), false);
  }
  bool viewportDidChange(bool, const platform::Rect&, const platform::Rect& to) override {
    return writeHeader("viewportDidChange to " + to.description(), false);
  }

  // Empty until a test sets the field, which leaves the choice to the navigation controller.
  std::optional<double> transitionDuration() const override { return duration; }
  std::optional<VELUINavigationStateTransitionFactory> transitionClass() const override {
    return transitionFactory;
  }
  std::optional<VELUINavigationHeaderViewType> headerViewType() const override {
    return headerType;
  }
  std::optional<bool> hasView() const override { return ownsView; }
  std::optional<bool> extendsToTopEdge() const override { return extends; }
  std::optional<VELUINavigationTransitionType> transitionTypeForView() const override {
    return viewTransition;
  }

  // The answers are read from these fields at the moment of the call, so a test sets a field
  // before the push or pop it should affect.
  std::optional<double> duration;
  std::optional<VELUINavigationHeaderViewType> headerType;
  std::optional<bool> ownsView;
  std::optional<bool> extends;
  std::optional<VELUINavigationTransitionType> viewTransition;
  std::optional<VELUINavigationStateTransitionFactory> transitionFactory;
  // Header and viewport lines are off by default, so they do not get into the logs that tests
  // compare as a whole.
  bool logsAppearance = true;
  bool logsHeader = false;

 private:
  bool write(const std::string& what, bool animated) {
    // Name B, notice willAppear and animated true give "B willAppear animated"; unanimated, the
    // line ends after the notice. True is returned even when nothing is logged.
    if (logsAppearance) log_.push_back(name_ + " " + what + (animated ? " animated" : ""));
    return true;
  }

  bool writeHeader(const std::string& what, bool animated) {
    if (logsHeader) log_.push_back(name_ + " " + what + (animated ? " animated" : ""));
    return true;
  }

  Log& log_;
  std::string name_;
};

// Writes the navigation controller's delegate notices to a log.
class RecordingDelegate : public VELUINavigationControllerDelegate {
 public:
  explicit RecordingDelegate(Log& log) : log_(log) {}
  bool willPushViewController(VELUINavigationController&, const Controller& c, bool a) override {
    return write("willPush", c, a);
  }
  bool didPushViewController(VELUINavigationController&, const Controller& c, bool a) override {
    return write("didPush", c, a);
  }
  bool willPopViewController(VELUINavigationController&, const Controller& c, bool a) override {
    return write("willPop", c, a);
  }
  bool didPopViewController(VELUINavigationController&, const Controller& c, bool a) override {
    return write("didPop", c, a);
  }
  bool willShowViewController(VELUINavigationController&, const Controller& c, bool a) override {
    return write("willShow", c, a);
  }
  bool didShowViewController(VELUINavigationController&, const Controller& c, bool a) override {
    return write("didShow", c, a);
  }
  bool didPopToRootViewController(VELUINavigationController&, bool animated) override {
    // There is no screen to name here, and unlike the other lines this one carries no "delegate"
    // prefix.
    log_.push_back(std::string("didPopToRoot") + (animated ? " animated" : ""));
    return true;
  }

 private:
  bool write(const std::string& what, const Controller& controller, bool animated) {
    // "?" stands in for a missing title; with title B, an animated willPop gives "delegate willPop
    // B animated".
    log_.push_back("delegate " + what + " " + controller->title.get().value_or("?") +
                   (animated ? " animated" : ""));
    return true;
  }

  Log& log_;
};

// A phone screen, a fresh application, the fake text engine, a manual clock and one key window.
class NavigationFixture : public kbtest::UiWindowTestEnvironment {
 public:
  std::shared_ptr<RecordingScreen> screen(const std::string& name) {
    return std::make_shared<RecordingScreen>(log, name);
  }
  // Shows the navigation controller as the window's root (its view loads).
  void show(const std::shared_ptr<VELUINavigationController>& navigation) {
    window->setRootViewController(navigation);
    // Drops what was logged so far, including pushes made before the call and the first
    // appearance, so a test starts from an empty log.
    log.clear();
  }
  Log log;
};

}  // namespace navtest
