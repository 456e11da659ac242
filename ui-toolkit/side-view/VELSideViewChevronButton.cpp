#include "ui-toolkit/side-view/VELSideViewChevronButton.h"

#include <numbers>

#include "ui-toolkit/panels/VELPanelResources.h"

std::shared_ptr<VELSideViewChevronButton> VELSideViewChevronButton::chevronButton() {
  auto button = platform::View::make<VELSideViewChevronButton>();
  button->setImage(VELPanelResources::panelCarouselChevron(), platform::ControlStateNormal);
  button->setAdjustsImageWhenDisabled(false);
  return button;
}

void VELSideViewChevronButton::setSelected(bool selected) {
  if (selected == isSelected()) return;
  platform::Button::setSelected(selected);
  setEnabled(false);
  const auto angle = selected ? -std::numbers::pi_v<float> : 0.0f;
  std::weak_ptr<platform::View> weakSelf = shared_from_this();
  platform::View::animate(
      0.2, 0, platform::ViewAnimationOptionCurveEaseInOut,
      [this, angle] {
        if (imageView()) imageView()->setTransform(platform::AffineTransform::rotation(angle));
      },
      [weakSelf](bool) {
        if (auto self = weakSelf.lock())
          std::static_pointer_cast<platform::Control>(self)->setEnabled(true);
      });
}
