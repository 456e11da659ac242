/*
 * Tests what becomes of crash reports once a handler has them, and the device facts that go into
 * their text. For the mail handler, a test delivers reports, inspects the message held by the fake
 * composer and then finishes that message with a result; the report statuses show the outcome.
 * They read 0 while undecided, 1 when done with and 2 when the report is to be kept. The remaining
 * tests cover the console handler, the report text and VSHDevice.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include "Shared/Feedback/Classes/VSHCrashReportConsoleLogHandler.h"
#include "Shared/Feedback/Classes/VSHCrashReportMailHandler.h"
#include "Shared/Feedback/Classes/VSHDevice.h"
#include "Shared/Feedback/Classes/tests/FeedbackTestSupport.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Keyboard.h"
#include "tests/fixtures/FakeMailComposer.h"
#include "tests/fixtures/ScopedTimeZoneEnvironment.h"

namespace {

using feedbacktest::ScopedDeviceFacts;
using feedbacktest::ScopedLogCapture;
using platform::MailComposeResult;
using ReportList = VSHCrashReportMailHandler::ReportList;

std::shared_ptr<VSHCrashReportData> report(int signal, double crashDate,
                                           std::string version = "1.2.3") {
  auto data = std::make_shared<VSHCrashReportData>(signal, std::vector<std::string>{"a", "b"});
  data->setAppName("Probe");
  data->setAppVersion(std::move(version));
  data->setCrashDate(crashDate);
  return data;
}

// Reduces the reports to their status numbers, so that one comparison covers a whole batch and
// shows the actual values on failure.
std::vector<std::int32_t> statuses(const ReportList& reports) {
  std::vector<std::int32_t> result;
  for (const auto& data : reports) result.push_back(data->reportStatus());
  return result;
}

class VSHCrashReportMailHandlerTest : public ::testing::Test {
 protected:
  // Runs the main run loop once after the call, so that work the handler has put off to it is done
  // before the test looks at the composer.
  void deliver(const ReportList& reports) {
    handler_->handleCrashReportData(reports);
    platform::RunLoop::main().runReady();
  }

  // Installed first, because the report text in an attachment contains the device's facts and must
  // not depend on the machine running the test.
  ScopedDeviceFacts device_;
  // Must stay above handler_, whose initialiser passes it on.
  std::shared_ptr<kbtest::FakeMailComposer> composer_ =
      std::make_shared<kbtest::FakeMailComposer>();
  std::shared_ptr<VSHCrashReportMailHandler> handler_ =
      VSHCrashReportMailHandler::create("crashes@example.com", composer_);
};

TEST_F(VSHCrashReportMailHandlerTest, MailHoldsOneTextAttachmentPerReport) {
  const ReportList reports = {report(SIGSEGV, 1400000000.6), report(SIGABRT, 1400000100.2, "2.0")};
  deliver(reports);

  ASSERT_EQ(composer_->messages().size(), 1u);
  const auto& mail = composer_->messages()[0];
  // The expected subject and body come from the test program's own bundle, so the test holds
  // whether or not that bundle has a name and version.
  const auto& main = platform::Bundle::main();
  const std::string name = main.infoString("CFBundleDisplayName").value_or("");
  const std::string version = main.infoString("CFBundleVersion").value_or("");
  EXPECT_EQ(mail.recipients, std::vector<std::string>{"crashes@example.com"});
  EXPECT_EQ(mail.subject, "[Crash Report] " + name + " (v" + version + ")");
  EXPECT_EQ(mail.body, name + " (v" + version + ")\n\n<Insert Comments Here>");
  ASSERT_EQ(mail.attachments.size(), 2u);
  // Dots in the version become underscores, and the date is rounded to the nearest second:
  // 1400000000.6 gives 1400000001, while 1400000100.2 in the next name gives 1400000100.
  EXPECT_EQ(mail.attachments[0].fileName, "Probe-v1_2_3-1400000001.txt");
  EXPECT_EQ(mail.attachments[1].fileName, "Probe-v2_0-1400000100.txt");
  EXPECT_EQ(mail.attachments[0].mimeType, "text/plain");
  const std::string text = reports[0]->stringValue();
  EXPECT_EQ(mail.attachments[0].data, std::vector<std::uint8_t>(text.begin(), text.end()));
  // Showing the mail decides nothing yet: the statuses stay 0 until the composer reports how it
  // ended.
  EXPECT_EQ(statuses(reports), (std::vector<std::int32_t>{0, 0}));
  EXPECT_TRUE(handler_->isHandlingReports());

  ASSERT_TRUE(composer_->finish(MailComposeResult::kHandedOver));
  EXPECT_EQ(statuses(reports), (std::vector<std::int32_t>{1, 1}));
  EXPECT_FALSE(handler_->isHandlingReports());
}

// By default a failed mail still marks its reports 1, so they are not offered again. With
// storeUnsentReports set, the same failure gives 2 and they are kept.
TEST_F(VSHCrashReportMailHandlerTest, FailedMailKeepsReportsOnlyWhenAsked) {
  const ReportList dropped = {report(SIGSEGV, 1)};
  deliver(dropped);
  composer_->finish(MailComposeResult::kFailed);
  EXPECT_EQ(statuses(dropped), std::vector<std::int32_t>{1});

  handler_->setStoreUnsentReports(true);
  const ReportList kept = {report(SIGSEGV, 2)};
  deliver(kept);
  composer_->finish(MailComposeResult::kFailed);
  EXPECT_EQ(statuses(kept), std::vector<std::int32_t>{2});
}

// Without a mail program no composer result will ever arrive, so the handler must settle the
// reports at once with 2 and not remain busy. An empty recipient address leads to the same status.
TEST_F(VSHCrashReportMailHandlerTest, NoMailProgramSaysSoAndWaitsForNothing) {
  const ScopedLogCapture log;
  composer_->setCanSendMail(false);
  const ReportList reports = {report(SIGSEGV, 1)};
  deliver(reports);

  EXPECT_TRUE(composer_->messages().empty());
  EXPECT_EQ(statuses(reports), std::vector<std::int32_t>{2});
  EXPECT_FALSE(handler_->isHandlingReports());
  EXPECT_TRUE(log.contains("Unable to mail crash reports: no mail program"));

  const auto noRecipient = VSHCrashReportMailHandler::create("", composer_);
  const ReportList more = {report(SIGSEGV, 1)};
  noRecipient->sendCrashes(more);
  EXPECT_EQ(statuses(more), std::vector<std::int32_t>{2});
}

// The second batch arrives while the first mail is still open. An error is logged, yet both mails
// stay open with their own reports: the first finish settles the older mail alone, and the handler
// stays busy until the second.
TEST_F(VSHCrashReportMailHandlerTest, SecondBatchReplacesTheFirstWithAnError) {
  const ScopedLogCapture log;
  const ReportList first = {report(SIGSEGV, 1)};
  const ReportList second = {report(SIGBUS, 2)};
  deliver(first);
  deliver(second);
  EXPECT_TRUE(log.contains("handleCrash while still handling other reports?"));
  ASSERT_EQ(composer_->messages().size(), 2u);

  // Finishes the oldest open message, which is why the first batch changes here.
  composer_->finish(MailComposeResult::kHandedOver);
  EXPECT_EQ(statuses(first), std::vector<std::int32_t>{1});
  EXPECT_EQ(statuses(second), std::vector<std::int32_t>{0});
  EXPECT_TRUE(handler_->isHandlingReports());
  composer_->finish(MailComposeResult::kHandedOver);
  EXPECT_EQ(statuses(second), std::vector<std::int32_t>{1});
}

// The text looked for belongs to the second report, SIGILL, which shows that logging goes on after
// the first.
TEST(VSHCrashReportConsoleLogHandlerTest, LogsEachReportAndMarksItHandled) {
  const ScopedDeviceFacts device;
  const ScopedLogCapture log;
  const ReportList reports = {report(SIGSEGV, 1), report(SIGILL, 2)};
  VSHCrashReportConsoleLogHandler().handleCrashReportData(reports);
  EXPECT_EQ(statuses(reports), (std::vector<std::int32_t>{1, 1}));
  EXPECT_TRUE(log.contains("*** Signal: 4 (Illegal instruction)"));
}

// The zone is fixed because the date is printed in local time: 1400000000 is 16:53:20 on 13 May
// 2014 in UTC.
TEST(VSHCrashReportDataTest, ReportText) {
  const ScopedDeviceFacts device;
  const kbtest::ScopedTimeZoneEnvironment zone("UTC");
  const auto data = report(SIGSEGV, 1400000000.0, "1.2");
  data->setLogs(std::vector<std::string>{"first", "second"});
  EXPECT_EQ(data->stringValue(),
            "Probe (v1.2)\n\n"
            "Date: 13/05/2014 16:53:20 +0000\n"
            "Model: Probe Board\n"
            "System Name: Probe OS\n"
            "iOS Version: 6.1.3\n"
            "Platform: aarch64\n"
            "\n"
            "*** Signal: 11 (Segmentation fault)\n"
            "*** Call stack:\n\ta\n\tb\n"
            "\n*** Logs:\n\tfirst\n\tsecond\n");

  // An exception's name and reason take the place of the signal line, and the call stack heading
  // appears even for an empty stack.
  const VSHCrashReportData exception({"Oops", "it broke"}, {});
  EXPECT_NE(exception.stringValue().find("\n*** Oops\nit broke\n*** Call stack:\n"),
            std::string::npos);
}

// The number is major * 10000 + minor * 100 + patch, so 10.2.1 gives 100000 + 200 + 1 = 100201.
// Missing parts count as 0, a fourth part is ignored, and an empty text gives 0.
TEST(VSHDeviceTest, VersionNumbers) {
  const std::vector<std::pair<std::string, std::uint32_t>> cases = {
      {"6.1.3", 60103}, {"6.1", 60100},     {"7.0", 70000}, {"10.2.1", 100201},
      {"12", 120000},   {"1.2.3.4", 10203}, {"", 0}};
  for (const auto& [text, number] : cases)
    EXPECT_EQ(VSHDevice::versionNumber(text), number) << text;
}

// With system version 3.2 the factor is 1 although the screen reports 3. The second guard brings
// back the fixture's version 6.1.3, and the screen's own value comes through.
TEST(VSHDeviceTest, ScaleIsOneOnOldSystems) {
  const ScopedDeviceFacts device;
  device->profileValue.scale = 3;
  device->systemVersionValue = "3.2";
  EXPECT_EQ(VSHDevice::currentDevice()->screenScaleFactor(), 1.0f);
  EXPECT_EQ(VSHDevice::currentDevice()->modelVersion(), "aarch64");

  const ScopedDeviceFacts newer;
  newer->profileValue.scale = 3;
  EXPECT_EQ(VSHDevice::currentDevice()->iPhoneOSVersion(), 60103u);
  EXPECT_EQ(VSHDevice::currentDevice()->screenScaleFactor(), 3.0f);
}

// Neither "unk" nor an empty text is remembered, so a later call asks again. The first real answer
// is cached, which is why the change to riscv64 has no effect.
TEST(VSHDeviceTest, ModelIsNoneUntilTheSystemTellsThenKept) {
  const auto facts = std::make_shared<kbtest::FakeDeviceFacts>();
  VSHDevice device(facts);
  for (const char* unknown : {"unk", ""}) {
    facts->machineValue = unknown;
    EXPECT_EQ(device.modelVersion(), std::nullopt) << unknown;
  }
  facts->machineValue = "aarch64";
  EXPECT_EQ(device.modelVersion(), "aarch64");
  facts->machineValue = "riscv64";
  EXPECT_EQ(device.modelVersion(), "aarch64");
}

TEST(VSHDeviceTest, KeyboardSizeFollowsTheKeyboardWhileListening) {
  VSHDevice device(std::make_shared<kbtest::FakeDeviceFacts>());
  // Posts the same frame under a key of the test's choice; its width and height, 320 by 216, are
  // the size to expect.
  const auto show = [](const char* key) {
    platform::NotificationCenter::defaultCenter().post(platform::kKeyboardDidShowNotification,
                                                       {{key, platform::Rect{0, 300, 320, 216}}});
  };
  show(platform::kKeyboardFrameBeginUserInfoKey);
  EXPECT_EQ(device.keyboardSize(), (platform::Size{}));

  device.startListeningToKeyboardEvents();
  show(platform::kKeyboardFrameBeginUserInfoKey);
  EXPECT_EQ(device.keyboardSize(), (platform::Size{320, 216}));
  platform::NotificationCenter::defaultCenter().post(platform::kKeyboardWillHideNotification);
  EXPECT_EQ(device.keyboardSize(), (platform::Size{}));
  show("UIKeyboardBoundsUserInfoKey");
  EXPECT_EQ(device.keyboardSize(), (platform::Size{320, 216}));
  // A notice without a known frame key resets the size to zero instead of leaving the last one in
  // place.
  show("SomethingElse");
  EXPECT_EQ(device.keyboardSize(), (platform::Size{}));

  device.stopListeningToKeyboardEvents();
  show(platform::kKeyboardFrameBeginUserInfoKey);
  EXPECT_EQ(device.keyboardSize(), (platform::Size{}));
}

}  // namespace
