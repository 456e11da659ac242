/*
 * Asks whether to send the stored crash reports and, on a yes, opens the feedback screen with the
 * first of them. The list is kept from the question to the answer, because the alert returns only
 * a button index. Reports that do not go to the screen are marked handled here.
 */
#include "Shared/Feedback/UI/VSHFeedbackCrashReportHandler.h"

#include "Shared/Feedback/Classes/VSHFeedbackCollectedData.h"
#include "Shared/Feedback/Classes/VSHFeedbackLocalizedString.h"
#include "Shared/Feedback/UI/VSHFeedbackAlert.h"
#include "Shared/Feedback/UI/VSHFeedbackMainViewController.h"
#include "platform/core/Assert.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

using Strings = VSHFeedbackLocalizedString;

std::shared_ptr<VSHFeedbackCrashReportHandler> VSHFeedbackCrashReportHandler::create(
    std::shared_ptr<platform::ViewController> viewController,
    std::optional<std::string> categoryTag) {
  PLATFORM_ASSERT(viewController != nullptr,
                  "VSHFeedbackCrashReportHandler requires a controller.");
  PLATFORM_ASSERT(categoryTag.has_value(), "VSHFeedbackCrashReportHandler requires a categoryTag.");
  // The tag is dereferenced here, so the check for a value has to come first.
  return std::make_shared<VSHFeedbackCrashReportHandler>(Private{}, std::move(viewController),
                                                         std::move(*categoryTag));
}

VSHFeedbackCrashReportHandler::VSHFeedbackCrashReportHandler(
    Private, std::shared_ptr<platform::ViewController> viewController, std::string categoryTag)
    : viewController_(std::move(viewController)), categoryTag_(std::move(categoryTag)) {}

void VSHFeedbackCrashReportHandler::handleCrashReportData(const ReportList& reports) {
  // Stored before the alert is shown, as answered() reads the list; a later call replaces it.
  crashReportDatas_ = reports;
  std::weak_ptr<VSHFeedbackCrashReportHandler> weakSelf = weak_from_this();
  VSHFeedbackAlert::show(Strings::applicationCrashString(),
                         platform::format(Strings::lastSessionClosedString(),
                                          platform::Bundle::main().bundleIdentifier().value_or("")),
                         Strings::noThanksString(), Strings::sendReportString(),
                         [weakSelf](std::int32_t index) {
                           if (const auto self = weakSelf.lock()) self->answered(index);
                         });
}

void VSHFeedbackCrashReportHandler::answered(std::int32_t buttonIndex) {
  if (crashReportDatas_.empty()) return;
  // With three reports, a refusal marks all three handled, while a yes hands the first to the
  // screen and marks the second and third.
  if (buttonIndex != 1) {
    for (const auto& report : crashReportDatas_)
      if (report) report->setReportStatus(VSHCrashReportData::kStatusHandled);
    return;
  }
  // The first report's status is left alone here; the screen marks it handled if the user backs
  // out.
  auto data = VSHFeedbackCollectedData::collectedDataWithCrashReport(crashReportDatas_.front());
  const auto screen = VSHFeedbackMainViewController::controllerWithCollectedData(data);
  screen->setCategoryTag(categoryTag_);
  screen->setObfuscatedZirkID(obfuscatedZirkId_);
  const auto navigation = VELUINavigationController::create(screen);
  for (std::size_t i = 1; i < crashReportDatas_.size(); ++i)
    if (crashReportDatas_[i])
      crashReportDatas_[i]->setReportStatus(VSHCrashReportData::kStatusHandled);
  // The navigation controller is what gets presented, so the screen can push its preview.
  viewController_->presentViewController(navigation, true);
}
