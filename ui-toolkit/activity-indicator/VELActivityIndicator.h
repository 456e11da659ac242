#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Timer.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Transform3D.h"
#include "platform/ui/View.h"
#include "ui-toolkit/activity-indicator/VELActivityIndicatorDelegate.h"
#include "ui-toolkit/activity-indicator/VELActivityIndicatorHalfCircle.h"

// The toolkit's spinner: a disc of two fixed halves under a third that keeps flipping over,
// cycling through blue, red, yellow and green, one frame every 0.02 s. A stop waits for the
// next quarter boundary and folds the disc away; the delegate hears when it is over.
// Made with View::make<VELActivityIndicator>(frame), or create() with a delegate.
class VELActivityIndicator : public platform::View {
 public:
  enum Stage : std::int32_t { StageStart = 0, StageNormal = 1, StageEnding = 2 };

  static constexpr double kFrameInterval = 0.02;
  static constexpr std::int32_t kFamilyFrameCount = 11;

  static std::shared_ptr<VELActivityIndicator> create(
      const platform::Rect& frame, std::weak_ptr<VELActivityIndicatorDelegate> delegate);

  void startAnimating();
  // Ends at the next quarter boundary.
  void stopAnimating();
  void stopAnimatingImmediately();

  bool isAnimating() const { return animating_; }
  bool shouldStop() const { return shouldStop_; }
  std::shared_ptr<VELActivityIndicatorDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VELActivityIndicatorDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::shared_ptr<VELActivityIndicatorHalfCircle>& topHalf() const { return topHalf_; }
  const std::shared_ptr<VELActivityIndicatorHalfCircle>& bottomHalf() const { return bottomHalf_; }
  const std::shared_ptr<VELActivityIndicatorHalfCircle>& flipper() const { return flipper_; }
  const std::shared_ptr<platform::Timer>& timer() const { return timer_; }
  std::int32_t frameNumber() const { return frameNumber_; }
  Stage stage() const { return stage_; }
  const std::vector<platform::Color>& blueColorArray() const { return blue_; }
  const std::vector<platform::Color>& redColorArray() const { return red_; }
  const std::vector<platform::Color>& yellowColorArray() const { return yellow_; }
  const std::vector<platform::Color>& greenColorArray() const { return green_; }

  // n + 1 colours: element 1 is `from`, element n is `to`, element 0 lies beyond `from`.
  static std::vector<platform::Color> interpolate(const platform::Color& from,
                                                  const platform::Color& to,
                                                  std::int32_t frameCount);

  void layoutSubviews() override;
  void willMoveToSuperview(const std::shared_ptr<platform::View>& newSuperview) override;

 protected:
  void didSetUp() override;

 private:
  void applySizes();
  void timerTick(platform::Timer& timer);
  void startTick();
  void normalTick();
  void endingAnimation();
  void didFinishAnimating();
  void animateFlipper(const platform::Transform3D& from, const platform::Transform3D& to,
                      std::int32_t halfFlipCount);
  // Runs the step after the delay unless the animation has finished by then.
  void performAfter(double delay, void (VELActivityIndicator::*step)());
  const std::vector<platform::Color>& family(std::int32_t index) const;

  std::weak_ptr<VELActivityIndicatorDelegate> delegate_;
  std::shared_ptr<VELActivityIndicatorHalfCircle> topHalf_;
  std::shared_ptr<VELActivityIndicatorHalfCircle> bottomHalf_;
  std::shared_ptr<VELActivityIndicatorHalfCircle> flipper_;
  std::shared_ptr<platform::Timer> timer_;
  std::vector<platform::Color> blue_;
  std::vector<platform::Color> green_;
  std::vector<platform::Color> red_;
  std::vector<platform::Color> yellow_;
  platform::Size appliedSize_;
  std::int32_t frameNumber_ = 0;
  std::int32_t endingQuarter_ = 0;
  std::uint64_t run_ = 0;
  Stage stage_ = StageStart;
  bool animating_ = false;
  bool shouldStop_ = false;
};
