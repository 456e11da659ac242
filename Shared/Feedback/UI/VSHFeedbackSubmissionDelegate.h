#pragma once

#include <memory>

#include "Shared/Feedback/Classes/VSHFeedbackCollectedData.h"

// Sees a report before the feedback screen sends it.
class VSHFeedbackSubmissionDelegate {
 public:
  virtual ~VSHFeedbackSubmissionDelegate() = default;
  // The report to send, or null to send nothing.
  virtual std::shared_ptr<VSHFeedbackCollectedData> willSubmitCollectedData(
      const std::shared_ptr<VSHFeedbackCollectedData>& data) = 0;
};
