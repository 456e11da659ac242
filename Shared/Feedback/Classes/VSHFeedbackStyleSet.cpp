/*
 * Makes a new, independent style set on each call.
 */
#include "Shared/Feedback/Classes/VSHFeedbackStyleSet.h"

std::shared_ptr<VSHFeedbackStyleSet> VSHFeedbackStyleSet::styleSet() {
  return std::make_shared<VSHFeedbackStyleSet>();
}
