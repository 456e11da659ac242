/*
 * Shows a dialog with one or two buttons and passes the chosen button to the caller's callback: 0
 * for cancel, 1 for the other.
 */
#include "Shared/Feedback/UI/VSHFeedbackAlert.h"

#include "ui-toolkit/dialogs/VELAlertView.h"

void VSHFeedbackAlert::show(const std::string& title, const std::string& message,
                            const std::string& cancelTitle,
                            const std::optional<std::string>& otherTitle, Answer answer) {
  const auto alert = VELAlertView::dialog();
  alert->setTitle(title);
  alert->setSubtitle(message);
  alert->setShouldDismissOnBackgroundTap(false);
  // Captures answer by value, because the button can be tapped after show() has returned.
  alert->addTitleWithCancelAction(cancelTitle, [answer] {
    if (answer) answer(0);
  });
  if (otherTitle) {
    alert->addTitle(*otherTitle, [answer] {
      if (answer) answer(1);
    });
  }
  alert->show();
}
