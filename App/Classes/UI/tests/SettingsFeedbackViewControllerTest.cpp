/*
 * Tests the feedback screen: which text it accepts, what a report carries and how the text field
 * makes room for the keyboard. The shared feedback service is replaced by an offline one, and the
 * screen hands finished reports to a callback that collects them for inspection. With a device,
 * the screen also asks it to file a log report, whose ID joins the feedback only if the answer
 * came before sending. Tests open a screen, enter text, send and compare the collected entries.
 */
#include "App/Classes/UI/SettingsFeedbackViewController.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <map>

#include "App/Classes/UI/tests/SimulatedDeviceScreensTest.h"
#include "Shared/Feedback/Classes/VSHFeedback.h"
#include "ThirdParty/Reachability/Reachability.h"
#include "platform/core/Uuid.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Fault = kbtest::SimulatedDevice::Fault;

// The shared feedback service, offline, with its outbox in a directory of the test's own.
class ScopedOfflineFeedback {
 public:
  // A random directory name keeps runs side by side from sharing an outbox. The service's host
  // lies in the reserved .invalid domain, which never resolves, so no report can reach a server.
  ScopedOfflineFeedback()
      : outbox_(std::filesystem::temp_directory_path() /
                ("kb-appscreens-" + platform::Uuid::random().string())) {
    VSHFeedback::Settings settings;
    settings.serviceOrigin = "https://feedback.invalid";
    settings.reachability = Reachability::reachabilityWithHostName(
        "www.example.com", std::make_shared<kbtest::FakeRoutingSource>());
    settings.outboxDirectory = outbox_;
    VSHFeedback::setSharedInstance(VSHFeedback::create(std::move(settings)));
  }
  ~ScopedOfflineFeedback() {
    // The service is let go first, so that its outbox is not deleted while it is still the shared
    // instance.
    VSHFeedback::setSharedInstance(nullptr);
    std::filesystem::remove_all(outbox_);
  }

 private:
  std::filesystem::path outbox_;
};

// What a report holds besides the user's text.
std::map<std::string, std::string> entries(const VSHFeedbackCollectedData& data) {
  std::map<std::string, std::string> found;
  // A repeated key keeps its last value, and the map's sorting makes the order of entries
  // irrelevant to comparisons.
  for (const auto& entry : data.productSpecificData()) found[entry.key()] = entry.value();
  return found;
}

class SettingsFeedbackTest : public appscreenstest::SimulatedDeviceScreensTest {
 protected:
  // A null device is allowed and stands for feedback that concerns no particular device. The
  // callback writes into this fixture, which therefore has to outlive the screen's use of it.
  std::shared_ptr<SettingsFeedbackViewController> open(std::shared_ptr<SetupPlixDevice> device) {
    auto screen = SettingsFeedbackViewController::create(
        std::move(device), [this](const VSHFeedbackCollectedData& data) { sent.push_back(data); });
    navigation->pushViewController(screen, false);
    ui.run(1);
    return screen;
  }

  void send(SettingsFeedbackViewController& screen, const std::string& text) {
    screen.feedbackTextView()->setText(text);
    screen.didTapSend();
    ui.run(1);
  }

  // Comes first among the members so that the offline service is installed before any screen is
  // made, and is removed after the other members are gone.
  ScopedOfflineFeedback feedback;
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
  std::shared_ptr<VELUINavigationController> navigation = showInNavigation(root);
  std::vector<VSHFeedbackCollectedData> sent;
};

TEST_F(SettingsFeedbackTest, AReportNeedsText) {
  const auto screen = open(nullptr);
  EXPECT_EQ(screen->title.get(), "Feedback");
  // Blanks, tabs and line breaks alone count as no text: nothing is handed over, an alert appears
  // and the screen stays open.
  send(*screen, " \n\t \n");
  EXPECT_THAT(sent, IsEmpty());
  EXPECT_THAT(alertTitles(), ElementsAre("Please describe the problem first."));
  EXPECT_EQ(navigation->topController(), screen);
}

TEST_F(SettingsFeedbackTest, WithoutADeviceTheReportCarriesItsOwnIdOnly) {
  const auto screen = open(nullptr);
  send(*screen, "  The picture stutters.\n");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].userFeedback(), "The picture stutters.");
  // The comparison is exact, so a further entry would fail the test. Without a device the build
  // entry is still present but empty; its key includes the colon and the trailing space.
  const std::map<std::string, std::string> expected{
      {"build version: ", ""}, {"uuid", screen->sendLogReportRequest()->localReportID()}};
  EXPECT_EQ(entries(sent[0]), expected);
  EXPECT_EQ(navigation->topController(), root);
}

TEST_F(SettingsFeedbackTest, TheDevicesReportIdGoesWithTheReportOnceItAnswered) {
  // Opening and sending take about two seconds of running, well short of the 5 the device now
  // needs, so the first report has to leave without the device's ID.
  simulated->setSlowAnswerDelay(5);
  simulated->inject(Fault::kSlowAnswers);
  const auto early = open(record);
  send(*early, "Sent at once");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(entries(sent[0]).contains("crash_report_id"));
  EXPECT_EQ(entries(sent[0]).at("build version: "), "1.0");

  simulated->clear(Fault::kSlowAnswers);
  const auto later = open(record);
  const auto& request = later->sendLogReportRequest();
  // The answer arrives on its own time, so the test waits for it before sending; otherwise this
  // report could lack the ID like the first.
  ASSERT_TRUE(runUntil([&] { return request->deviceReportID().has_value(); }));
  send(*later, "Sent after the answer");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(entries(sent[1]).at("uuid"), request->localReportID());
  // The device's ID contains the ID made by the app, and the same ID is among the logs the device
  // filed, so a report and its log can be matched.
  EXPECT_EQ(entries(sent[1]).at("crash_report_id"), "report-" + request->localReportID());
  EXPECT_THAT(simulated->filedLogReports(),
              testing::Contains("report-" + request->localReportID()));
}

TEST_F(SettingsFeedbackTest, TheKeyboardShortensTheTextDownToAMinimum) {
  const auto screen = open(nullptr);
  const auto& text = screen->feedbackTextView();
  const auto bottomOnScreen = [&] {
    return text->convertRectToView(text->bounds(), nullptr).maxY();
  };
  const auto screenBounds = platform::Screen::main()->bounds();
  // The keyboard is up without any tap, so the screen must give its text field the focus when it
  // opens.
  ASSERT_TRUE(platform::Keyboard::isShown());
  EXPECT_EQ(bottomOnScreen(), screenBounds.maxY() - 216);

  // This keyboard reaches from -500 to 1500 and leaves no room at all, so subtracting it would
  // give a negative height; the minimum height applies instead.
  const platform::Rect huge{0, -500, screenBounds.width(), 2000};
  screen->didShowKeyboard(platform::Notification(platform::kKeyboardDidShowNotification,
                                                 {{platform::kKeyboardFrameEndUserInfoKey, huge}}));
  EXPECT_EQ(text->frame().size.height, SettingsFeedbackViewController::kMinimumTextHeight);

  platform::Keyboard::hide(screenBounds, platform::UserInterfaceIdiom::Phone);
  // Hiding the keyboard gives back the full height of the view, even after the field was reduced
  // to its minimum.
  EXPECT_EQ(text->frame().size.height, screen->view()->bounds().size.height);
}

}  // namespace
