#pragma once

class VELActivityIndicator;

// Hears when an indicator's last animation is over.
class VELActivityIndicatorDelegate {
 public:
  virtual ~VELActivityIndicatorDelegate() = default;
  virtual void loadingAnimationFinished(VELActivityIndicator& indicator) = 0;
};
