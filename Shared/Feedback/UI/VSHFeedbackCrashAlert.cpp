/*
 * Offers the crash-report screen for one stored report and settles the status of the others. The
 * report and its presenter wait in members while the alert is open, since the alert hands back
 * only a button index. The answer then moves the report to the screen or marks it handled.
 */
#include "Shared/Feedback/UI/VSHFeedbackCrashAlert.h"

#include "Shared/Feedback/Classes/VSHFeedback.h"
#include "Shared/Feedback/Classes/VSHFeedbackLocalizedString.h"
#include "Shared/Feedback/UI/VSHFeedbackAlert.h"
#include "platform/core/Format.h"

using Strings = VSHFeedbackLocalizedString;

std::shared_ptr<VSHFeedbackCrashAlert> VSHFeedbackCrashAlert::create(
    std::shared_ptr<VSHCrashReportController> controller) {
  return std::make_shared<VSHFeedbackCrashAlert>(Private{}, std::move(controller));
}

VSHFeedbackCrashAlert::VSHFeedbackCrashAlert(Private,
                                             std::shared_ptr<VSHCrashReportController> controller)
    : controller_(std::move(controller)),
      crashViewController_(std::make_shared<VSHFeedbackCrashReportViewController>()) {}

void VSHFeedbackCrashAlert::presentCrashReportInViewController(
    const std::shared_ptr<platform::ViewController>& presenter) {
  if (!controller_) return;
  const auto reports = controller_->storedCrashReports();
  if (reports.empty()) return;
  // Index 0 is the one offered, so with three reports 1 and 2 are handled before the alert
  // appears.
  for (std::size_t i = 1; i < reports.size(); ++i)
    reports[i]->setReportStatus(VSHCrashReportData::kStatusHandled);
  presentCrashReport(reports.front(), presenter);
}

void VSHFeedbackCrashAlert::presentCrashReport(
    std::shared_ptr<VSHCrashReportData> report,
    const std::shared_ptr<platform::ViewController>& presenter) {
  crashReport_ = std::move(report);
  presentingViewController_ = presenter;
  // The alert may outlive this object; a late answer then does nothing.
  std::weak_ptr<VSHFeedbackCrashAlert> weakSelf = weak_from_this();
  VSHFeedbackAlert::show(platform::format(Strings::crashedPreviouslyFormatString(),
                                          VSHFeedback::sharedInstance()->appDisplayName()),
                         Strings::clickReportString(), Strings::closeButtonString(),
                         Strings::reportButtonString(), [weakSelf](std::int32_t index) {
                           if (const auto self = weakSelf.lock()) self->answered(index);
                         });
}

void VSHFeedbackCrashAlert::answered(std::int32_t buttonIndex) {
  // Emptying the member means a further answer finds no report to mark.
  auto report = std::exchange(crashReport_, nullptr);
  const auto presenter = presentingViewController_.lock();
  // A presenter that has gone away counts as a refusal, so the report is marked handled even for
  // button 1.
  if (buttonIndex == 1 && presenter) {
    crashViewController_->setCrashReport(std::move(report));
    crashViewController_->presentInViewController(presenter);
  } else if (report) {
    report->setReportStatus(VSHCrashReportData::kStatusHandled);
  }
}
