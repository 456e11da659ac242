/*
 * Colours go to the style set the shared service holds at that moment; a different set installed
 * later lacks them. The heading setter ignores its argument.
 */
#include "Shared/Feedback/Classes/VSHFeedbackCommon.h"

#include "Shared/Feedback/Classes/VSHFeedback.h"

void VSHFeedbackCommon::setNavigationBarTintColor(const platform::Color& color) {
  VSHFeedback::sharedInstance()->styleSet()->setNavigationBarTintColor(color);
}

void VSHFeedbackCommon::setBackgroundColor(const platform::Color& color) {
  VSHFeedback::sharedInstance()->styleSet()->setBackgroundColor(color);
}

void VSHFeedbackCommon::setTableHeadingTextColor(const platform::Color&) {}
