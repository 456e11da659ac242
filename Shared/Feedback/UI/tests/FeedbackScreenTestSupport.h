/*
 * Gives the screen tests a window, a feedback service built on fakes and a temporary directory,
 * and a driver that finds and taps views. The service is made from the other members while the
 * fixture is constructed; the constructor body then installs the user defaults, the root
 * controller and the driver. Tests present a screen or call the service, act through the driver,
 * and read the result from the outbox with sentReports. The destructor undoes the process-wide
 * settings, so that one test does not leak into the next.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Shared/Feedback/Classes/VSHFeedback.h"
#include "Shared/Feedback/Classes/tests/FeedbackTestSupport.h"
#include "Shared/Feedback/UI/VSHFeedbackConsentAlert.h"
#include "feedback_ios_client.pb.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/system/PropertyList.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "ui-toolkit/dialogs/VELModalView.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace feedbackuitest {

// A phone window whose root presents the screens, and an offline feedback service with no
// service address: what is sent stays in its outbox, where the tests read it.
class FeedbackScreenFixture : public ::testing::Test, public kbtest::UiWindowTestEnvironment {
 protected:
  explicit FeedbackScreenFixture(
      platform::PlatformProfile profile = platform::PlatformProfile::phone())
      : kbtest::UiWindowTestEnvironment(profile), shared_(makeFeedback()) {
    platform::UserDefaults::setStandard(defaults);
    window->setRootViewController(root);
    // Made last, when the window already has its root, and reset in the destructor before that
    // root is taken away.
    driver.emplace();
  }
  ~FeedbackScreenFixture() override {
    auto& modal = VELModalWindowController::sharedController();
    // Dialogs belong to a shared controller that outlives the fixture, so one left open by a
    // failed test has to be dismissed here. The run gives the dismissals time to end.
    for (const auto& view : modal.modalViewStack()) view->dismissWithCancelAction(true);
    run(1);
    // The keyboard is one for the process: a box left editing must not leave it up.
    if (const auto responder = driver->firstResponder()) responder->resignFirstResponder();
    const auto screen = platform::Screen::main();
    if (platform::Keyboard::isShown()) platform::Keyboard::hide(screen->bounds(), screen->idiom());
    driver.reset();
    window->setRootViewController(nullptr);
    platform::UserDefaults::setStandard(nullptr);
  }

  // Called from the constructor's initializer list, so it may read only members declared before
  // shared_: directory_, routing_, toasts and crashReports.
  std::shared_ptr<VSHFeedback> makeFeedback() {
    VSHFeedback::Settings settings;
    settings.bundle = feedbacktest::makeAppBundle(directory_.path() / "App");
    settings.serviceOrigin = "";
    settings.reachability = Reachability::reachabilityWithHostName("www.example.com", routing_);
    settings.outboxDirectory = directory_.path() / "outbox";
    settings.toastPresenter = toasts;
    settings.consentPrompter = std::make_shared<VSHFeedbackConsentAlert>();
    settings.crashReportController = crashReports;
    return VSHFeedback::create(std::move(settings));
  }

  // Presents the screen in the toolkit's navigation controller and lets it settle.
  std::shared_ptr<VELUINavigationController> present(
      const std::shared_ptr<platform::ViewController>& screen) {
    auto navigation = VELUINavigationController::create(screen);
    root->presentViewController(navigation, true);
    run(1);
    return navigation;
  }

  // The reports handed over for sending, oldest first.
  std::vector<uf::UFIOSBugReport> sentReports() const {
    std::vector<uf::UFIOSBugReport> reports;
    const auto& outbox = shared_.get()->outbox();
    for (const auto& entry : outbox.entries()) {
      std::ifstream file(outbox.directory() / entry, std::ios::binary);
      std::stringstream bytes;
      bytes << file.rdbuf();
      uf::UFIOSBugReport report;
      // A file that cannot be parsed fails the test but still adds a report, so the count matches
      // the number of entries.
      EXPECT_TRUE(report.ParseFromString(bytes.str()));
      reports.push_back(std::move(report));
    }
    return reports;
  }

  // A crash of signal 11 at the given second of 2001, stored for the next load.
  void storeCrash(int second) const {
    // Second 500 gives the name 500-1.2-11.crash. The content is a binary property list holding an
    // array of one frame.
    const auto path = crashReports->reportsPath() / (std::to_string(second) + "-1.2-11.crash");
    const auto bytes = platform::PropertyList::writeBinary(platform::Json::array({"frame"}));
    feedbacktest::writeFile(path, std::string(bytes->begin(), bytes->end()));
  }

  void tapText(const std::string& text) {
    const auto view = driver->findByText(text);
    // On a missing text this returns from tapText only; the calling test goes on with a failure
    // recorded.
    ASSERT_TRUE(view) << text;
    driver->tap(*view);
    run(1);
  }

  static std::shared_ptr<const platform::Image> picture() {
    return platform::GraphicsContext::createBitmap({6, 4}, true, 1)->makeImage();
  }

  feedbacktest::ScopedDeviceFacts device_;
  feedbacktest::TemporaryDirectory directory_;
  std::shared_ptr<kbtest::FakeRoutingSource> routing_ = [] {
    auto routing = std::make_shared<kbtest::FakeRoutingSource>();
    routing->setTable(platform::RoutingTable());
    return routing;
  }();
  std::shared_ptr<feedbacktest::FakeToastPresenter> toasts =
      std::make_shared<feedbacktest::FakeToastPresenter>();
  feedbacktest::ScopedLogCapture logs_;
  std::shared_ptr<VSHCrashReportController> crashReports =
      VSHCrashReportController::create(directory_.path() / "CrashReports");
  std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::UserDefaults>("");
  // Has to stay below the members that makeFeedback reads: members are initialized in the order of
  // their declaration, and a member moved below this one would be read before it exists.
  feedbacktest::ScopedSharedFeedback shared_;
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
  // Optional, so that its life can begin after the root is set and end before the root is removed.
  std::optional<platform::UiDriver> driver;
};

}  // namespace feedbackuitest
