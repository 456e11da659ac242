/*
 * Drives the feedback screens through a UI driver: tests tap by visible text or identifier, type
 * and rotate, then read view state, the reports that were sent and whether anything is still
 * presented. Most cases start from a collected-data object, whose optional parts decide which rows
 * the main screen and the preview offer. The first fixture keeps the latest screen and its
 * navigation controller as members, so show() has to run before its helpers read them. The second
 * runs the same base on a pad profile, for orientation and form-sheet layout.
 */
#include "Shared/Feedback/UI/VSHFeedbackMainViewController.h"

#include "Shared/Feedback/UI/VSHFeedbackLogViewerViewController.h"
#include "Shared/Feedback/UI/VSHFeedbackPreviewViewController.h"
#include "Shared/Feedback/UI/tests/FeedbackScreenTestSupport.h"
#include "platform/core/Base64.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"

namespace {

using platform::IndexPath;

// Remembers the data it is offered and refuses it: a null answer means that no report goes out.
class NullSubmissionDelegate : public VSHFeedbackSubmissionDelegate {
 public:
  std::shared_ptr<VSHFeedbackCollectedData> willSubmitCollectedData(
      const std::shared_ptr<VSHFeedbackCollectedData>& data) override {
    seen = data;
    return nullptr;
  }
  std::shared_ptr<VSHFeedbackCollectedData> seen;
};

class FeedbackMainScreenTest : public feedbackuitest::FeedbackScreenFixture {
 protected:
  // Fills the three optional parts, log, picture and e-mail, because each adds its own tickable
  // row to the privacy section.
  std::shared_ptr<VSHFeedbackCollectedData> fullData() {
    auto data = VSHFeedbackCollectedData::collectedData();
    data->setLogContents("line one\nline two");
    data->setScreenshot(picture());
    data->setUserEmail("user@example.com");
    return data;
  }
  std::shared_ptr<VSHFeedbackMainViewController> show(
      std::shared_ptr<VSHFeedbackCollectedData> data, bool multiline = false) {
    screen = VSHFeedbackMainViewController::create(std::move(data), multiline);
    navigation = present(screen);
    return screen;
  }
  std::vector<std::string> privacyRows() const {
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < screen->tableSections().at(1).numberOfCells(); ++i)
      titles.push_back(screen->tableSections().at(1).cellAtIndex(i)->textLabel()->text());
    return titles;
  }
  // Asks the root controller rather than the navigation stack, so a pushed preview does not alter
  // the answer.
  bool isShown() const { return root->presentedViewController() != nullptr; }

  std::shared_ptr<VSHFeedbackMainViewController> screen;
  std::shared_ptr<VELUINavigationController> navigation;
};

TEST_F(FeedbackMainScreenTest, BareReportOffersOnlyThePrivacyPolicyRow) {
  show(VSHFeedbackCollectedData::collectedData());
  EXPECT_EQ(privacyRows(), (std::vector<std::string>{"Privacy Policy"}));
  const auto& table = *screen->tableView();
  EXPECT_EQ(screen->tableSections().at(0).headerTitle(), "Feedback");
  EXPECT_EQ(screen->tableSections().at(1).headerTitle(), "Privacy Policy");
  EXPECT_FLOAT_EQ(table.rectForRowAtIndexPath({0, 0}).height(), 150);
  EXPECT_FALSE(screen->placeholderLabel()->isHidden());
  EXPECT_EQ(screen->placeholderLabel()->text(), "Type your description here.");
  EXPECT_EQ(screen->placeholderLabel()->frame().origin, (platform::Point{11, 8}));
  EXPECT_TRUE(driver->findByIdentifier(VSHFeedbackMainViewController::kFeedbackBoxIdentifier));
  for (const char* text : {"Preview", "Send", "Cancel"})
    EXPECT_TRUE(driver->findByText(text)) << text;

  tapText("Privacy Policy");
  // The row's own title, and the alert's.
  EXPECT_TRUE(driver->findByText("OK"));
  tapText("OK");
  EXPECT_FALSE(driver->findByText("OK"));
}

// Rows start ticked and a tap unticks them. The log and the account are unticked here and the
// screenshot is left as the control: the report must lack the first two and still carry the third.
TEST_F(FeedbackMainScreenTest, UntickedPartsAreLeftOutOfWhatIsSent) {
  show(fullData());
  EXPECT_EQ(privacyRows(), (std::vector<std::string>{"System data", "Screenshot", "Veltra account",
                                                     "Privacy Policy"}));
  const auto systemRow = screen->tableSections().at(1).cellAtIndex(0);
  EXPECT_TRUE(systemRow->isChecked());
  EXPECT_EQ(systemRow->detailTextLabel()->text(), "Details to help solve the problem.");
  tapText("System data");
  EXPECT_FALSE(systemRow->isChecked());
  EXPECT_FALSE(screen->sendSystemData());
  tapText("Veltra account");

  driver->tap(*driver->findByIdentifier(VSHFeedbackMainViewController::kFeedbackBoxIdentifier));
  ASSERT_TRUE(driver->typeText("It froze"));
  EXPECT_TRUE(screen->placeholderLabel()->isHidden());
  tapText("Send");

  const auto reports = sentReports();
  ASSERT_EQ(reports.size(), 1u);
  const auto& report = reports[0];
  EXPECT_EQ(report.commondata().description_p(), "It froze");
  EXPECT_FALSE(report.iosdata().systemdata().has_systemlog());
  EXPECT_TRUE(report.iosdata().userinitiatedfeedbackdata().has_screenshot());
  EXPECT_FALSE(report.commondata().has_useremail());
  EXPECT_EQ(report.reporttype(), 1);
  ASSERT_EQ(toasts->toasts.size(), 1u);  // offline
  EXPECT_EQ(toasts->toasts[0].message,
            "Your device seems to be offline. We will retry when you are connected.");
  EXPECT_FALSE(isShown());
}

// The same typed newline has two outcomes, chosen by the flag given to show(): off, it ends
// editing and is not stored; on, it joins the text as a line break.
TEST_F(FeedbackMainScreenTest, ReturnEndsASingleLineDescriptionButJoinsAMultiLineOne) {
  show(VSHFeedbackCollectedData::collectedData());
  const auto box = screen->descriptionTextView();
  driver->tap(*box);
  ASSERT_TRUE(driver->typeText("Hi\n"));
  EXPECT_EQ(box->text(), "Hi");  // the return key ended editing
  EXPECT_FALSE(box->isFirstResponder());
  // Once editing has ended, the collected data holds the text, without the newline.
  EXPECT_EQ(screen->data()->userFeedback(), "Hi");
  // A paste with line breaks is taken as it is.
  box->insertText("a\nb");
  EXPECT_EQ(box->text(), "Hia\nb");

  // The first screen has to be gone before show() presents another from the same root; the run
  // gives the dismissal time to finish.
  root->dismissViewController(false);
  run(1);
  show(VSHFeedbackCollectedData::collectedData(), true);
  driver->tap(*screen->descriptionTextView());
  ASSERT_TRUE(driver->typeText("Hi\nthere"));
  EXPECT_EQ(screen->descriptionTextView()->text(), "Hi\nthere");
}

// With the alert on, "No" keeps the screen open and sends nothing, while "Send" again and then
// "Yes" sends one report. A new screen starts with the alert off, so its "Send" asks nothing and
// the running count goes from 1 to 2.
TEST_F(FeedbackMainScreenTest, EmptyDescriptionIsSentAtOnceUnlessTheAlertIsOn) {
  show(VSHFeedbackCollectedData::collectedData());
  screen->setShowEmptyDescriptionAlert(true);
  tapText("Send");
  EXPECT_TRUE(driver->findByText("No description?"));
  tapText("No");
  EXPECT_TRUE(sentReports().empty());
  EXPECT_TRUE(isShown());
  tapText("Send");
  tapText("Yes");
  EXPECT_EQ(sentReports().size(), 1u);
  EXPECT_FALSE(isShown());

  show(VSHFeedbackCollectedData::collectedData());
  tapText("Send");
  EXPECT_EQ(sentReports().size(), 2u);
}

// Unticking strips the picture only from the object handed to the delegate; the caller's own data
// stays whole. The refusal stops the send but not the closing.
TEST_F(FeedbackMainScreenTest, SubmissionDelegateMayStopTheSendAndTheScreenStillCloses) {
  auto data = fullData();
  show(data);
  const auto delegate = std::make_shared<NullSubmissionDelegate>();
  screen->setSubmissionDelegate(delegate);
  tapText("Screenshot");
  tapText("Send");
  ASSERT_TRUE(delegate->seen);
  EXPECT_FALSE(delegate->seen->screenshot());
  EXPECT_TRUE(data->screenshot());  // the report itself keeps everything
  EXPECT_TRUE(sentReports().empty());
  EXPECT_FALSE(isShown());
}

// Cancelling settles the crash as well: its status moves to handled on the shared object, which
// the test still holds after the screen has closed.
TEST_F(FeedbackMainScreenTest, CancelMarksTheCrashReportHandledAndSendsNothing) {
  auto crash = std::make_shared<VSHCrashReportData>(11, std::vector<std::string>{"frame"});
  show(VSHFeedbackCollectedData::collectedDataWithCrashReport(crash));
  EXPECT_EQ(screen->reportType(), 0);
  tapText("Cancel");
  EXPECT_EQ(crash->reportStatus(), VSHCrashReportData::kStatusHandled);
  EXPECT_TRUE(sentReports().empty());
  EXPECT_FALSE(isShown());
}

// Of three reports handed in, the screen keeps the first untouched and marks the other two
// handled. Nothing is presented here, so this happens in the setter itself.
TEST_F(FeedbackMainScreenTest, LaterCrashReportsAreMarkedHandledWhenHandedIn) {
  auto screenFor = VSHFeedbackMainViewController::controllerWithCollectedData(
      VSHFeedbackCollectedData::collectedData());
  std::vector<std::shared_ptr<VSHCrashReportData>> reports;
  for (int i = 0; i < 3; ++i)
    reports.push_back(std::make_shared<VSHCrashReportData>(6, std::vector<std::string>{}));
  screenFor->setCrashReportDatas(reports);
  EXPECT_EQ(screenFor->crashReportDatas(), (std::vector{reports[0]}));
  EXPECT_EQ(reports[0]->reportStatus(), VSHCrashReportData::kStatusNotHandled);
  EXPECT_EQ(reports[1]->reportStatus(), VSHCrashReportData::kStatusHandled);
  EXPECT_EQ(reports[2]->reportStatus(), VSHCrashReportData::kStatusHandled);
}

// Walks from the main screen to the preview and the log viewer, then back, to show that each
// preview is built from the ticks as they stand at that moment.
TEST_F(FeedbackMainScreenTest, PreviewShowsTheStrippedReportAndItsLog) {
  show(fullData());
  tapText("Preview");
  auto preview =
      std::dynamic_pointer_cast<VSHFeedbackPreviewViewController>(navigation->topController());
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->title.get(), "Preview Report");
  EXPECT_EQ(preview->headings(),
            (std::vector<std::string>{"Application name", "Application version", "Device model",
                                      "OS version", "System Log", "Screenshot"}));
  EXPECT_EQ(preview->subheadings()[0], "Probe");
  EXPECT_EQ(preview->subheadings()[1], "2.5.1");
  EXPECT_EQ(preview->subheadings()[2], "aarch64");
  EXPECT_EQ(preview->subheadings()[3], "6.1.3");
  auto& table = *preview->previewTable();
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 4})->selectionStyle(),
            platform::TableViewCellSelectionStyle::Blue);
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 3})->selectionStyle(),
            platform::TableViewCellSelectionStyle::None);
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 5}), preview->screenshotCell());
  EXPECT_TRUE(preview->screenshotImageView()->image());

  tapText("System Log");
  auto viewer =
      std::dynamic_pointer_cast<VSHFeedbackLogViewerViewController>(navigation->topController());
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->title.get(), "System Log");
  EXPECT_EQ(viewer->logText()->text(), "line one\nline two");
  EXPECT_FALSE(viewer->logText()->isEditable());

  // Back on the main screen, the unticked log leaves the next preview.
  for (int screens = 2; screens > 0; --screens) {
    // Two pops lead from the viewer through the preview to the main screen. The run lets each one
    // settle before the next back button is looked up.
    driver->tap(
        *driver->findByIdentifier(VELUINavigationController::kBackButtonAutomationIdentifier));
    run(1);
  }
  ASSERT_EQ(navigation->topController(), screen);
  tapText("System data");
  tapText("Preview");
  // Looked up afresh, since the earlier preview was popped and need not be the object now on top.
  preview =
      std::dynamic_pointer_cast<VSHFeedbackPreviewViewController>(navigation->topController());
  ASSERT_TRUE(preview);
  // An index of -1 means that the row is absent. The four fixed rows fill 0 to 3, so the
  // screenshot moves up from 5 to 4 and the count is 5.
  EXPECT_EQ(preview->systemLogIndex(), -1);
  EXPECT_EQ(preview->screenshotIndex(), 4);
  EXPECT_EQ(preview->previewTable()->numberOfRowsInSection(0), 5);

  // Send from the preview sends and closes the whole screen.
  tapText("Send");
  EXPECT_EQ(sentReports().size(), 1u);
  EXPECT_FALSE(isShown());
}

// Follows one picture from the window through the preview into the report. The red patch covers x
// 10 to 50 and y 20 to 50, so (30, 35) is its centre, while (100, 100) lies on the white root
// view.
TEST_F(FeedbackMainScreenTest, ScreenshotOfTheWindowIsOfferedPreviewedAndSentAsJpeg) {
  auto patch = platform::View::make<platform::View>({10, 20, 40, 30});
  patch->setBackgroundColor(platform::Color::rgba(1, 0, 0, 1));
  root->view()->setBackgroundColor(platform::Color::white(1));
  root->view()->addSubview(patch);
  const auto shot = VSHFeedback::createScreenshot(*window);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->scale(), 1);
  EXPECT_EQ(shot->size(), (platform::Size{320, 568}));
  EXPECT_EQ(shot->pixelAt(30, 35), (platform::Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(shot->pixelAt(100, 100), (platform::Image::Pixel{255, 255, 255, 255}));

  auto data = VSHFeedbackCollectedData::collectedData();
  data->setScreenshot(shot);
  show(data);
  EXPECT_TRUE(driver->findByText("Screenshot"));
  EXPECT_TRUE(driver->findByText("A picture of the most recent page."));
  tapText("Preview");
  const auto preview =
      std::dynamic_pointer_cast<VSHFeedbackPreviewViewController>(navigation->topController());
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->screenshotImageView()->image(), shot);
  EXPECT_TRUE(driver->findByText("Screenshot"));
  tapText("Send");

  const auto reports = sentReports();
  ASSERT_EQ(reports.size(), 1u);
  const auto& sent = reports[0].iosdata().userinitiatedfeedbackdata().screenshot();
  EXPECT_EQ(sent.mimetype(), "image/jpeg");
  EXPECT_FLOAT_EQ(sent.imagedimension().width(), 320);
  EXPECT_FLOAT_EQ(sent.imagedimension().height(), 568);
  const auto jpeg = platform::base64Decode(sent.content());
  ASSERT_TRUE(jpeg);
  const auto decoded = platform::Image::withData(*jpeg);
  ASSERT_TRUE(decoded);
  // JPEG is lossy, so pure red (255, 0, 0) may come back slightly off; the bounds of over 230 and
  // under 30 allow for that where an exact pixel would not.
  EXPECT_GT(decoded->pixelAt(30, 35).red, 230);
  EXPECT_LT(decoded->pixelAt(30, 35).green, 30);
}

// Each pass rotates the screen on top, then taps the text that pushes the next one. The empty
// string marks the last pass, in which the log viewer is rotated and nothing is tapped.
TEST_F(FeedbackMainScreenTest, EveryScreenTurnsToAllButUpsideDownOnAPhone) {
  using platform::InterfaceOrientation;
  auto data = fullData();
  show(data);
  const auto application = platform::Application::shared();
  // The main screen, the preview and the log viewer, each on top in turn.
  for (const char* next : {"Preview", "System Log", ""}) {
    const auto top = navigation->topController();
    driver->rotate(InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(application->statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
    // 568 is the long side of the 320 × 568 phone, so the view itself was laid out for landscape,
    // not just the status bar.
    EXPECT_FLOAT_EQ(top->view()->bounds().width(), 568);
    // Upside down is refused, so the orientation from the step before stays. Coming from landscape
    // makes this distinct from a fall back to portrait.
    driver->rotate(InterfaceOrientation::PortraitUpsideDown);
    EXPECT_EQ(application->statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
    driver->rotate(InterfaceOrientation::Portrait);
    EXPECT_EQ(application->statusBarOrientation(), InterfaceOrientation::Portrait);
    if (!*next) break;
    tapText(next);
    // Were the push to fail, the next pass would rotate the same screen again and prove nothing
    // about the next one.
    EXPECT_NE(navigation->topController(), top);
  }
}

// Here the preview is fed directly, without a main screen. With neither log nor picture only the
// four fixed rows remain, and tapping one pushes nothing.
TEST_F(FeedbackMainScreenTest, BarePreviewHasFourRowsNoneSelectable) {
  auto preview = VSHFeedbackPreviewViewController::create();
  preview->updateCollectedData(VSHFeedbackCollectedData::collectedData());
  navigation = present(preview);
  EXPECT_EQ(preview->previewTable()->numberOfRowsInSection(0), 4);
  for (std::int32_t row = 0; row < 4; ++row)
    EXPECT_EQ(preview->previewTable()->cellForRowAtIndexPath({0, row})->selectionStyle(),
              platform::TableViewCellSelectionStyle::None);
  tapText("OS version");
  EXPECT_EQ(navigation->topController(), preview);
}

// A height that was set wins over the labels; without one, the cell measures title and detail text
// for the width of the table.
TEST_F(FeedbackMainScreenTest, CellHeightIsFixedOrMeasuredFromItsLabels) {
  auto table = platform::View::make<platform::TableView>({0, 0, 320, 400});
  auto fixed = VSHFeedbackTableCell::cellWithTitle("T", {});
  fixed->setHeight(150);
  fixed->detailTextLabel();
  EXPECT_EQ(fixed->heightInTableView(*table), 150u);
  // Bold 17 → 20.4 high, rounded up to 21; system 12 two lines of 14.4 → 29; plus 20.
  auto measured = VSHFeedbackTableCell::cellWithTitle("Title", std::string(70, 'x'), {});
  // The 70 unbroken characters do not fit one line of a 320-wide table, hence two detail lines;
  // the sum is 70 points.
  EXPECT_EQ(measured->heightInTableView(*table), 21u + 29u + 20u);
}

class FeedbackFormSheetTest : public feedbackuitest::FeedbackScreenFixture {
 protected:
  FeedbackFormSheetTest() : FeedbackScreenFixture(platform::PlatformProfile::pad()) {}
};

// The pad accepts the orientation that the phone refuses. Returning to portrait in each pass
// matters: otherwise the next screen would already be upside down and its rotation would test
// nothing.
TEST_F(FeedbackFormSheetTest, EveryScreenTurnsUpsideDownOnAPad) {
  using platform::InterfaceOrientation;
  auto data = VSHFeedbackCollectedData::collectedData();
  data->setLogContents("log");
  auto navigation = present(VSHFeedbackMainViewController::create(data));
  const auto application = platform::Application::shared();
  for (const char* next : {"Preview", "System Log", ""}) {
    driver->rotate(InterfaceOrientation::PortraitUpsideDown);
    EXPECT_EQ(application->statusBarOrientation(), InterfaceOrientation::PortraitUpsideDown);
    driver->rotate(InterfaceOrientation::Portrait);
    if (*next) tapText(next);
  }
  // The loop does not check its pushes; ending on the log viewer proves that both happened.
  EXPECT_TRUE(
      std::dynamic_pointer_cast<VSHFeedbackLogViewerViewController>(navigation->topController()));
}

// Presents by hand instead of through present(), because the form-sheet style has to be set on the
// navigation controller before it is presented.
TEST_F(FeedbackFormSheetTest, FormSheetShrinksAboveTheKeyboardAndGrowsBackAfter) {
  auto screen = VSHFeedbackMainViewController::create(VSHFeedbackCollectedData::collectedData());
  auto navigation = VELUINavigationController::create(screen);
  navigation->setModalPresentationStyle(platform::ModalPresentationStyle::FormSheet);
  root->presentViewController(navigation, false);
  run(1);
  ASSERT_TRUE(screen->isPresentedAsModalForm());
  const platform::Rect before = navigation->view()->frame();

  driver->tap(*screen->descriptionTextView());
  run(1);
  const platform::Rect keyboard = platform::Keyboard::shownFrame(platform::Screen::main()->bounds(),
                                                                 platform::UserInterfaceIdiom::Pad);
  const platform::Rect shrunk = navigation->view()->frame();
  // y grows downwards, so the sheet's bottom less the keyboard's top is the covered part. A sheet
  // ending at 800 over a keyboard starting at 760, for example, would have to lose 40 points of
  // height.
  const float overlap = before.maxY() - keyboard.minY();
  ASSERT_GT(overlap, 0);  // a 620-high sheet in the middle of the pad reaches under it
  EXPECT_FLOAT_EQ(shrunk.height(), before.height() - overlap);
  EXPECT_EQ(shrunk.origin, before.origin);

  screen->descriptionTextView()->resignFirstResponder();
  run(1);
  EXPECT_EQ(navigation->view()->frame(), before);
}

}  // namespace
