/*
 * Builds a button whose chevron makes a half turn whenever its selected state really changes. Each
 * change disables the button, starts a short keyframe rotation on the image's layer and leaves an
 * animation delegate behind to enable the button again, so a tap cannot land in mid-turn.
 */
#include "ui-toolkit/side-view/VELSideViewChevronButton.h"

#include <numbers>

#include "platform/ui/AnimationDelegate.h"
#include "platform/ui/KeyframeAnimation.h"
#include "ui-toolkit/panels/VELPanelResources.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Enables the button again once its chevron has turned.
class ReenableWhenStopped : public platform::AnimationDelegate {
 public:
  // A weak pointer, so a running animation does not keep a discarded button alive.
  explicit ReenableWhenStopped(std::weak_ptr<platform::View> button) : button_(std::move(button)) {}
  void animationDidStop(platform::Animation& /*animation*/, bool /*finished*/) override {
    if (auto button = button_.lock()) static_cast<platform::Control&>(*button).setEnabled(true);
  }

 private:
  std::weak_ptr<platform::View> button_;
};

}  // namespace

std::shared_ptr<VELSideViewChevronButton> VELSideViewChevronButton::chevronButton() {
  auto button = platform::View::make<VELSideViewChevronButton>();
  button->setImage(VELPanelResources::panelCarouselChevron(), platform::ControlStateNormal);
  // The button is disabled during each turn, and the image would otherwise dim for that moment.
  button->setAdjustsImageWhenDisabled(false);
  return button;
}

void VELSideViewChevronButton::setSelected(bool selected) {
  if (selected == isSelected()) return;
  platform::Button::setSelected(selected);
  setEnabled(false);
  auto rotation = platform::KeyframeAnimation::withKeyPath("transform.rotation.z");
  rotation->setCalculationMode(platform::KeyframeAnimation::CalculationMode::Cubic);
  rotation->setDuration(0.2);
  rotation->setFillMode(platform::FillMode::Forwards);
  // Together with the forwards fill this holds the last angle. The layer's own transform is never
  // changed here, so removing the animation would snap the chevron back.
  rotation->setRemovedOnCompletion(false);
  // The overshoot falls at 0.7 of 0.2 s, or 0.14 s. Selecting swings to -198 degrees and settles
  // at -180; deselecting runs from -180 to +18 and settles at 0.
  rotation->setKeyTimes({0, 0.7f, 1});
  // A small swing past the end before settling.
  if (selected) {
    rotation->setValues({0.0f, -1.1f * kPi, -kPi});
  } else {
    rotation->setValues({-kPi, 0.1f * kPi, 0.0f});
  }
  rotation->setDelegate(std::make_shared<ReenableWhenStopped>(weak_from_this()));
  if (imageView()) imageView()->layer().addAnimation(rotation, "VELChevronRotationAnimationKey");
}
