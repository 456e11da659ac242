/*
 * Turns the answer of a two-button alert into a yes-or-no consent by passing the button index on
 * as a bool.
 */
#include "Shared/Feedback/UI/VSHFeedbackConsentAlert.h"

#include "Shared/Feedback/UI/VSHFeedbackAlert.h"

void VSHFeedbackConsentAlert::askToSendCrashReports(const std::string& title,
                                                    const std::string& message,
                                                    const std::string& optOutTitle,
                                                    const std::string& optInTitle,
                                                    std::function<void(bool optedIn)> answer) {
  VSHFeedbackAlert::show(title, message, optOutTitle, optInTitle,
                         [answer = std::move(answer)](std::int32_t index) {
                           // Opting in is the other button, index 1; index 0 gives false. An empty
                           // callback is skipped.
                           if (answer) answer(index == 1);
                         });
}
