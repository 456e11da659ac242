#pragma once

#include <memory>

#include "Shared/Feedback/Classes/VSHCrashReportController.h"
#include "Shared/Feedback/UI/VSHFeedbackCrashReportViewController.h"
#include "platform/ui/ViewController.h"

// Tells the user that the app crashed last time and offers the crash-report screen for the
// newest stored report; the others are marked handled when the offer is shown. Main thread.
class VSHFeedbackCrashAlert : public std::enable_shared_from_this<VSHFeedbackCrashAlert> {
 public:
  static std::shared_ptr<VSHFeedbackCrashAlert> create(
      std::shared_ptr<VSHCrashReportController> controller);

  // Nothing without stored reports.
  void presentCrashReportInViewController(
      const std::shared_ptr<platform::ViewController>& presenter);
  void presentCrashReport(std::shared_ptr<VSHCrashReportData> report,
                          const std::shared_ptr<platform::ViewController>& presenter);

  const std::shared_ptr<VSHFeedbackCrashReportViewController>& crashViewController() const {
    return crashViewController_;
  }

  struct Private {};
  VSHFeedbackCrashAlert(Private, std::shared_ptr<VSHCrashReportController> controller);

 private:
  void answered(std::int32_t buttonIndex);

  std::shared_ptr<VSHCrashReportController> controller_;
  std::shared_ptr<VSHFeedbackCrashReportViewController> crashViewController_;
  std::shared_ptr<VSHCrashReportData> crashReport_;
  std::weak_ptr<platform::ViewController> presentingViewController_;
};
