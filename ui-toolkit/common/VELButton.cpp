/*
 * Builds the toolkit's action buttons in layers. actionButton() sets the font, touch handling and
 * insets; the shadowed variant adds a title shadow; the named looks put a background from the
 * shared resources on one of the two. The light looks start from the plain button and set their
 * own title colour, the others start from the shadowed one.
 */
#include "ui-toolkit/common/VELButton.h"

#include <cmath>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "ui-toolkit/common/VELResources.h"

using namespace platform;

namespace {

constexpr float kActionButtonHeight = 44;
constexpr float kActionButtonSideInset = 10;

// Takes a pointer to a member of VELResources, so one helper serves all looks, and returns the
// button so that calls can be nested.
std::shared_ptr<VELButton> withBackground(std::shared_ptr<VELButton> button,
                                          VELResources::StateImageMethod method) {
  VELResources::sharedInstance()->applyBackgroundImageSelector(method, *button);
  return button;
}

}  // namespace

// One instance for the whole process, made on first use, so a class can be recognised by its
// address.
const VELButtonClass& VELButtonClass::shared() {
  static const VELButtonClass instance;
  return instance;
}

std::shared_ptr<VELButton> VELButton::actionButton() {
  auto button = View::make<VELButton>();
  button->setExclusiveTouch(true);
  const Font font = VELResources::sharedInstance()->actionButtonFont();
  button->titleLabel()->setFont(font);
  const float margin = (kActionButtonHeight - font.metrics().lineHeight()) * 0.5f;
  // Rounding one margin down and the other up keeps both whole without losing height: a line
  // height of 21 gives a margin of 11.5, so 11 above and 12 below, and 11 + 21 + 12 = 44.
  button->setContentEdgeInsets(
      {std::floor(margin), kActionButtonSideInset, std::ceil(margin), kActionButtonSideInset});
  return button;
}

std::shared_ptr<VELButton> VELButton::actionButtonWithShadowedTitle() {
  auto button = actionButton();
  button->titleLabel()->setShadowOffset({0, 1});
  button->setTitleShadowColor(Color::black().withAlpha(0.4f), ControlStateNormal);
  return button;
}

std::shared_ptr<VELButton> VELButton::primaryActionButton() {
  return withBackground(actionButtonWithShadowedTitle(),
                        &VELResources::blueButtonBackgroundImageForState);
}

std::shared_ptr<VELButton> VELButton::normalActionButton() {
  auto button = withBackground(actionButton(), &VELResources::lightButtonBackgroundImageForState);
  button->setTitleColor(VELResources::sharedInstance()->actionColor(), ControlStateNormal);
  return button;
}

std::shared_ptr<VELButton> VELButton::cancelActionButton() {
  auto button = withBackground(actionButton(), &VELResources::lightButtonBackgroundImageForState);
  button->setTitleColor(VELResources::sharedInstance()->lightTextColor(), ControlStateNormal);
  return button;
}

std::shared_ptr<VELButton> VELButton::destructiveActionButton() {
  return withBackground(actionButtonWithShadowedTitle(),
                        &VELResources::redButtonBackgroundImageForState);
}

std::shared_ptr<VELButton> VELButton::darkNormalActionButton() {
  return withBackground(actionButtonWithShadowedTitle(),
                        &VELResources::darkButtonBackgroundImageForState);
}
