#pragma once

#include <functional>
#include <string>

#include "Shared/Feedback/Classes/VSHCrashReportConsentPrompter.h"

// Asks for consent to send crash reports in one of the feedback library's alerts.
class VSHFeedbackConsentAlert : public VSHCrashReportConsentPrompter {
 public:
  void askToSendCrashReports(const std::string& title, const std::string& message,
                             const std::string& optOutTitle, const std::string& optInTitle,
                             std::function<void(bool optedIn)> answer) override;
};
