#pragma once

class CallbackHeaderView;

// Decides what taps on the callback bar do.
class CallbackHeaderViewDelegate {
 public:
  virtual ~CallbackHeaderViewDelegate() = default;
  // The close button.
  virtual void didTapCancelInXCallbackHeaderView(CallbackHeaderView& headerView) = 0;
  // Anywhere else on the bar.
  virtual void didTapXCallbackHeaderView(CallbackHeaderView& headerView) = 0;
};
