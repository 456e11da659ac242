#pragma once

#include <optional>

#include "platform/gfx/Point.h"
#include "platform/text/TextCheckingResult.h"
#include "platform/ui/ActionSheet.h"

class LMAttributedLabel;

// Hears of taps and long presses on an attributed label's links; both optional.
class LMAttributedLabelDelegate {
 public:
  virtual ~LMAttributedLabelDelegate() = default;
  // A link was tapped; false: not implemented.
  virtual bool attributedLabelDidSelectTextCheckingResult(
      LMAttributedLabel& /*label*/, const platform::TextCheckingResult& /*result*/,
      platform::Point /*point*/) {
    return false;
  }
  // Whether the long-press sheet for the link shows; empty: not implemented (it shows).
  virtual std::optional<bool> attributedLabelShouldPresentActionSheet(
      LMAttributedLabel& /*label*/, platform::ActionSheet& /*actionSheet*/,
      const platform::TextCheckingResult& /*result*/, platform::Point /*point*/) {
    return std::nullopt;
  }
};
