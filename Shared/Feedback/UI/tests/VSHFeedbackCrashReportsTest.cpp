/*
 * Drives the ways a crash report can reach the user: the consent question, the crash alert with
 * its report screen, and the handler that opens the feedback screen. Reports come either from
 * memory through twoReports or from files through threeStored. The tests tap the dialogs by their
 * texts, then check three outcomes: the status of each report, what is in the outbox, and which
 * controller is still presented. The death test at the end covers the handler's required arguments
 * without the fixture.
 */
#include "Shared/Feedback/UI/VSHFeedbackCrashAlert.h"
#include "Shared/Feedback/UI/VSHFeedbackCrashReportHandler.h"
#include "Shared/Feedback/UI/VSHFeedbackCrashReportViewController.h"
#include "Shared/Feedback/UI/VSHFeedbackMainViewController.h"
#include "Shared/Feedback/UI/tests/FeedbackScreenTestSupport.h"

namespace {

using Reports = VSHCrashReportController::ReportList;

// Used to check that the question appears and also that it does not. The checks for its absence
// mean something only while another test finds this exact text.
constexpr const char* kConsentTitle = "Uh-oh. This app crashed recently.";

class CrashReportScreensTest : public feedbackuitest::FeedbackScreenFixture {
 protected:
  // Made in memory and not written to the crash directory, so a later load of stored reports does
  // not return them.
  static Reports twoReports() {
    return {std::make_shared<VSHCrashReportData>(6, std::vector<std::string>{"a"}),
            std::make_shared<VSHCrashReportData>(11, std::vector<std::string>{"b"})};
  }
  Reports threeStored() {
    // The files are written first and then loaded in one call, so the list holds the same report
    // objects that the code under test changes.
    for (int second : {500, 501, 502}) storeCrash(second);
    return crashReports->storedCrashReports();
  }
  static std::vector<std::int32_t> statuses(const Reports& reports) {
    std::vector<std::int32_t> values;
    for (const auto& report : reports) values.push_back(report->reportStatus());
    return values;
  }
  VSHFeedback& feedback() { return *shared_.get(); }
};

TEST_F(CrashReportScreensTest, DecliningConsentStoresNoAndSendsNothingFromThenOn) {
  const auto reports = twoReports();
  feedback().sendCrashReportsIfPermitted(reports);
  run(1);
  ASSERT_TRUE(driver->findByText(kConsentTitle));
  tapText("No thanks");
  EXPECT_FALSE(feedback().shouldSendCrashReports());
  EXPECT_TRUE(feedback().shouldSendCrashReportsWasSet());
  EXPECT_TRUE(defaults->objectForKey(VSHFeedback::kSendCrashReportsWasSetKey));
  EXPECT_TRUE(sentReports().empty());
  // Declining leaves the reports untouched: they are neither sent nor given a new status.
  EXPECT_EQ(statuses(reports), (std::vector<std::int32_t>{0, 0}));

  // The result is dropped on purpose: the files only have to exist, so that
  // sendCrashReportIfNecessary has something it could send.
  threeStored();
  feedback().sendCrashReportsIfPermitted(reports);
  feedback().sendCrashReportIfNecessary();
  run(1);
  EXPECT_FALSE(driver->findByText(kConsentTitle));
  EXPECT_TRUE(sentReports().empty());
}

TEST_F(CrashReportScreensTest, OptingInSendsTheKeptReportsSilentlyAndLaterOnesWithoutAsking) {
  const auto reports = twoReports();
  feedback().sendCrashReportIfPermitted(reports[0]);
  run(1);
  tapText("OK");
  EXPECT_TRUE(feedback().shouldSendCrashReports());
  // Only reports[0] was passed in, so one report goes out once consent is given.
  ASSERT_EQ(sentReports().size(), 1u);
  EXPECT_EQ(sentReports()[0].reporttype(), 0);
  EXPECT_EQ(reports[0]->reportStatus(), VSHCrashReportData::kStatusHandled);
  EXPECT_TRUE(toasts->toasts.empty());

  const auto stored = threeStored();
  feedback().sendCrashReportIfNecessary();
  run(1);
  EXPECT_FALSE(driver->findByText(kConsentTitle));
  // One report sent after the consent plus the three stored ones makes four.
  EXPECT_EQ(sentReports().size(), 4u);
  EXPECT_EQ(statuses(stored), (std::vector<std::int32_t>{1, 1, 1}));
}

TEST_F(CrashReportScreensTest, CrashAlertOffersTheFirstReportAndClosingMarksItHandled) {
  const auto stored = threeStored();
  ASSERT_EQ(stored.size(), 3u);
  const auto alert = VSHFeedbackCrashAlert::create(crashReports);
  alert->presentCrashReportInViewController(root);
  run(1);
  // Presenting already changes the statuses: the two reports not offered go to 1 at once, while
  // the first stays at 0 until the user answers.
  EXPECT_EQ(statuses(stored), (std::vector<std::int32_t>{0, 1, 1}));
  EXPECT_TRUE(driver->findByText("It looks like Probe crashed previously."));
  EXPECT_TRUE(driver->findByText("Click Report to see details or send a report to Veltra."));
  tapText("Close");
  EXPECT_EQ(statuses(stored), (std::vector<std::int32_t>{1, 1, 1}));
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_TRUE(sentReports().empty());
}

TEST_F(CrashReportScreensTest, CrashReportScreenSendsTheReportWithTheUsersWords) {
  const auto stored = threeStored();
  const auto alert = VSHFeedbackCrashAlert::create(crashReports);
  alert->presentCrashReportInViewController(root);
  run(1);
  tapText("Report\u2026");
  const auto screen = alert->crashViewController();
  ASSERT_EQ(root->presentedViewController(), screen);
  EXPECT_EQ(screen->crashReport(), stored[0]);
  EXPECT_EQ(screen->titleLabel()->text(), "Problem Report");
  EXPECT_EQ(screen->systemDataView()->text(), screen->feedbackData()->userFacingDescription());
  EXPECT_FALSE(screen->systemDataView()->isEditable());
  EXPECT_TRUE(driver->findByText("Please describe what you were doing when the problem happened:"));

  std::vector<std::int32_t> seen;
  // The observer registers itself again on each call so that later changes are recorded too. It
  // captures record and seen by reference, so both have to outlive the status changes that the tap
  // on Send sets off.
  std::function<void(VSHCrashReportData&)> record = [&](VSHCrashReportData& report) {
    seen.push_back(report.reportStatus());
    report.observeStatus(record);
  };
  stored[0]->observeStatus(record);
  // The tap puts the focus in the text box; the typed text goes to whatever has the focus.
  driver->tap(*screen->feedbackView());
  ASSERT_TRUE(driver->typeText("Opening settings"));
  tapText("Send");
  // Offline at the send, handled by the screen, then the failed post.
  EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 1, 2}));
  const auto sent = sentReports();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].commondata().description_p(), "Opening settings");
  EXPECT_TRUE(sent[0].iosdata().has_crashdata());
  EXPECT_FALSE(root->presentedViewController());
}

TEST_F(CrashReportScreensTest, CrashReportScreenLaysOutFromTheTopAndTheBottom) {
  auto screen = std::make_shared<VSHFeedbackCrashReportViewController>();
  screen->setCrashReport(twoReports()[0]);
  root->presentViewController(screen, false);
  run(1);
  const float width = screen->view()->bounds().width();
  const float height = screen->view()->bounds().height();
  // The upper part is fixed from the top: a bar 44 high and a gap of 10 put the first label at y =
  // 54.
  EXPECT_EQ(screen->titleBar()->frame(), (platform::Rect{0, 0, width, 44}));
  EXPECT_FLOAT_EQ(screen->toolbar()->frame().maxY(), height);
  EXPECT_EQ(screen->systemDataLabel()->frame().origin, (platform::Point{10, 54}));
  const auto feedbackBox = screen->feedbackView()->frame();
  EXPECT_EQ(feedbackBox.size, (platform::Size{width - 20, 80}));
  // The lower part is stacked upwards from the toolbar. In a height of 480 with a toolbar of 44
  // and a legal text 30 high, the legal text spans 396 to 426, the box 306 to 386, and its label
  // ends at 301. The system data view ends 10 above that label, so it takes up any change in
  // height.
  EXPECT_FLOAT_EQ(feedbackBox.maxY(), screen->legalLabel()->frame().minY() - 10);
  EXPECT_FLOAT_EQ(screen->legalLabel()->frame().maxY(), screen->toolbar()->frame().minY() - 10);
  EXPECT_FLOAT_EQ(screen->feedbackLabel()->frame().maxY(), feedbackBox.minY() - 5);
  EXPECT_FLOAT_EQ(screen->systemDataView()->frame().maxY(),
                  screen->feedbackLabel()->frame().minY() - 10);

  tapText("Cancel");
  // Cancel counts as an answer: the report is marked handled although nothing is sent.
  EXPECT_EQ(screen->crashReport()->reportStatus(), VSHCrashReportData::kStatusHandled);
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_TRUE(sentReports().empty());
}

TEST_F(CrashReportScreensTest, TextBoxesStandOnTheResourceBundlesBackground) {
  const auto bundle = directory_.path() / "App" / "FeedbackResources.bundle";
  const auto png = picture()->pngData();
  feedbacktest::writeFile(bundle / "feedback-text-field-bg.png",
                          std::string(png.begin(), png.end()));
  // The picture is written after the service was made, so the service's resources are reset before
  // the screen is built.
  feedback().setResources(std::nullopt);
  // No crash report is set here; the screen has to load without one.
  auto screen = std::make_shared<VSHFeedbackCrashReportViewController>();
  root->presentViewController(screen, false);
  run(1);
  for (const auto& box : {screen->systemDataView(), screen->feedbackView()}) {
    // Without this check front() would be called on an empty list. The first subview lies behind
    // the others, which is where a background belongs.
    ASSERT_FALSE(box->subviews().empty());
    const auto background = std::dynamic_pointer_cast<platform::ImageView>(box->subviews().front());
    ASSERT_TRUE(background);
    EXPECT_TRUE(background->image()->isResizable());
    EXPECT_EQ(background->frame(), box->bounds());
  }
}

TEST_F(CrashReportScreensTest, HandlerOffersTheFeedbackScreenForTheFirstReport) {
  const auto handler = VSHFeedbackCrashReportHandler::create(root, std::string("probe.crash"));
  handler->setObfuscatedZirkId("zirk-7");
  const auto reports = twoReports();
  handler->handleCrashReportData(reports);
  run(1);
  EXPECT_TRUE(driver->findByText("Application crash"));
  tapText("Send Report");
  // Choosing to send only opens the feedback screen. The first report keeps status 0 while the
  // user is still writing, and the other one is already 1.
  EXPECT_EQ(statuses(reports), (std::vector<std::int32_t>{0, 1}));
  const auto navigation =
      std::dynamic_pointer_cast<VELUINavigationController>(root->presentedViewController());
  ASSERT_TRUE(navigation);
  const auto screen =
      std::dynamic_pointer_cast<VSHFeedbackMainViewController>(navigation->topController());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->categoryTag(), "probe.crash");
  EXPECT_EQ(screen->obfuscatedZirkID(), "zirk-7");
  // Compares pointers: the screen has to carry the very report that was handed to the handler, not
  // an equal one.
  EXPECT_EQ(screen->data()->crashReport(), reports[0]);

  tapText("Send");
  ASSERT_EQ(sentReports().size(), 1u);
  EXPECT_EQ(sentReports()[0].iosdata().userinitiatedfeedbackdata().categorytag(), "probe.crash");
}

TEST_F(CrashReportScreensTest, DecliningTheHandlerMarksEveryReportHandled) {
  const auto handler = VSHFeedbackCrashReportHandler::create(root, std::string("tag"));
  const auto reports = twoReports();
  handler->handleCrashReportData(reports);
  run(1);
  // The button's title ends in a space, and the text looked up here has to match it.
  tapText("No, thanks ");
  // Unlike choosing to send, declining covers the first report as well, so both end at 1.
  EXPECT_EQ(statuses(reports), (std::vector<std::int32_t>{1, 1}));
  EXPECT_FALSE(root->presentedViewController());
}

TEST(CrashReportHandlerDeathTest, RequiresAControllerAndATag) {
  // The statement runs in a child process, so its abort does not end the test run; the expected
  // text is matched as a regular expression against the child's error output.
  EXPECT_DEATH(VSHFeedbackCrashReportHandler::create(nullptr, std::string("tag")),
               "VSHFeedbackCrashReportHandler requires a controller.");
  // A real controller is passed so that the missing tag is the only thing left to fail on.
  EXPECT_DEATH(VSHFeedbackCrashReportHandler::create(std::make_shared<platform::ViewController>(),
                                                     std::nullopt),
               "VSHFeedbackCrashReportHandler requires a categoryTag.");
}

}  // namespace
