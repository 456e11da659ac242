/*
 * Measures, fills and lays out a prompt card. The class object works out a card's height from its
 * data alone, without a view; the view builds its subviews on the first update, copies in the
 * texts and button targets, and asks for layout. Whether the picture and the cancel button are
 * hidden is the state that passes from update to layout, which reads it to choose the arrangement.
 * Measuring and layout each spell out the gaps between the parts, so a change to one needs a
 * matching change to the other.
 */
#include "idle-screen/UI/HalcrestPromptView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "idle-screen/UI/HalcrestPromptViewObject.h"
#include "loom/LMCore.h"
#include "platform/gfx/Image.h"
#include "platform/text/StringDrawing.h"
#include "ui-toolkit/common/VELButton.h"
#include "ui-toolkit/common/VELResources.h"

using namespace platform;

namespace {

// The text's height when wrapped at the width, every line counted.
float textHeight(const std::string& text, const Font& font, float width) {
  const Size unlimited{width, std::numeric_limits<float>::max()};
  return std::round(sizeWithFont(text, font, unlimited, LineBreakMode::WordWrap).height);
}

std::shared_ptr<const Image> welcomeImage() {
  return AppImageNamed("halcrest_welcome_image");
}

std::shared_ptr<Label> wrappingLabel(const Font& font) {
  auto label = View::make<Label>();
  // Zero lifts the limit on lines, in keeping with textHeight, which counts them all.
  label->setNumberOfLines(0);
  label->setFont(font);
  label->setTextAlignment(TextAlignment::Center);
  return label;
}

}  // namespace

const HalcrestPromptViewClass& HalcrestPromptViewClass::shared() {
  static const HalcrestPromptViewClass metadata;
  return metadata;
}

std::shared_ptr<View> HalcrestPromptViewClass::makeContentView() const {
  return View::make<HalcrestPromptView>();
}

std::optional<float> HalcrestPromptViewClass::heightForObject(const LMObjectPtr& object,
                                                              float width) const {
  const auto* prompt = dynamic_cast<const HalcrestPromptViewObject*>(object.get());
  // An object of another kind takes no height, just as updateViewWithObject ignores it.
  if (!prompt) return 0.0f;
  const float spacing = AppVerticalSpacing();
  const float textWidth = width - 43;
  float height = HalcrestPromptView::kMargin;
  // The picture adds its height plus spacing to kMargin. Layout puts spacing above the picture and
  // kMargin below it, which comes to the same total.
  if (prompt->showWelcomeImage) {
    const auto picture = welcomeImage();
    height += (picture ? picture->size().height : 0) + spacing;
  }
  height += textHeight(prompt->titleText.value_or(""), AppLargeTextFont(), textWidth) + 8;
  height += textHeight(prompt->detailText.value_or(""), AppTextFont(), textWidth) + 3;
  height += HalcrestPromptView::kMargin;
  const float buttonPadding = 44 - VELResources::sharedInstance()->actionButtonFont().lineHeight();
  height += buttonPadding + std::floor(buttonPadding / 2) + std::ceil(buttonPadding / 2);
  return height + spacing;
}

// Creates each subview once and keeps it for later updates. layoutSubviews takes titleLabel_ as
// the sign that all five exist, so they must be made together.
void HalcrestPromptView::makeSubviews() {
  if (!welcomeImageView_) {
    welcomeImageView_ = View::make<ImageView>();
    welcomeImageView_->setImage(welcomeImage());
    welcomeImageView_->setContentMode(ViewContentMode::Center);
    welcomeImageView_->sizeToFit();
    addSubview(welcomeImageView_);
  }
  if (!titleLabel_) {
    titleLabel_ = wrappingLabel(AppLargeTextFont());
    addSubview(titleLabel_);
  }
  if (!detailLabel_) {
    detailLabel_ = wrappingLabel(AppTextFont());
    addSubview(detailLabel_);
  }
  if (!actionButton_) {
    actionButton_ = VELButton::primaryActionButton();
    addSubview(actionButton_);
  }
  if (!cancelButton_) {
    cancelButton_ = VELButton::cancelActionButton();
    cancelButton_->setHidden(true);
    addSubview(cancelButton_);
  }
}

void HalcrestPromptView::updateViewWithObject(const LMObjectPtr& object) {
  const auto* prompt = dynamic_cast<const HalcrestPromptViewObject*>(object.get());
  if (!prompt) return;
  makeSubviews();
  welcomeImageView_->setHidden(!prompt->showWelcomeImage);
  titleLabel_->setText(prompt->titleText.value_or(""));
  detailLabel_->setText(prompt->detailText.value_or(""));
  updateButtons(*prompt);
  setNeedsLayout();
}

void HalcrestPromptView::updateButtons(const HalcrestPromptViewObject& prompt) {
  // The button outlives the card it shows: unless the former targets are removed, one tap would
  // also send an earlier card's action.
  actionButton_->removeTarget(nullptr, {}, ControlEventAllEvents);
  actionButton_->addTarget(prompt.buttonTarget.lock(), prompt.buttonAction,
                           ControlEventTouchUpInside);
  actionButton_->setTitle(prompt.buttonText, ControlStateNormal);
  // No cancel text means a one-button card. The button is only hidden; its old target and title
  // stay until a later card replaces them.
  if (!prompt.cancelText) {
    cancelButton_->setHidden(true);
    return;
  }
  cancelButton_->setHidden(false);
  cancelButton_->removeTarget(nullptr, {}, ControlEventAllEvents);
  cancelButton_->addTarget(prompt.cancelTarget.lock(), prompt.cancelAction,
                           ControlEventTouchUpInside);
  cancelButton_->setTitle(prompt.cancelText, ControlStateNormal);
}

// The checks cover a view that has not had its first update and so has no subviews.
void HalcrestPromptView::prepareForReuse() {
  if (welcomeImageView_) welcomeImageView_->setHidden(true);
  if (cancelButton_) cancelButton_->setHidden(true);
}

void HalcrestPromptView::layoutSubviews() {
  View::layoutSubviews();
  if (!titleLabel_) return;
  const Rect area = bounds();
  const float width = area.size.width;
  const float textWidth = width - 2 * kMargin;
  const float spacing = AppVerticalSpacing();

  const Size titleSize{textWidth, textHeight(titleLabel_->text(), titleLabel_->font(), textWidth)};
  if (welcomeImageView_->isHidden()) {
    titleLabel_->setFrame(
        ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(titleSize, area, kMargin));
  } else {
    welcomeImageView_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
        welcomeImageView_->frame().size, area, spacing));
    titleLabel_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
        titleSize, welcomeImageView_->frame(), kMargin));
  }
  const Size detailSize{textWidth,
                        textHeight(detailLabel_->text(), detailLabel_->font(), textWidth) + 3};
  detailLabel_->setFrame(
      ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(detailSize, titleLabel_->frame(), 8));

  // Sized to its current title first, since the frame read next would otherwise still be the one
  // from an earlier layout.
  actionButton_->sizeToFit();
  const auto actionSize = actionButton_->frame().size;
  const float buttonsY = detailLabel_->frame().maxY() + spacing;
  if (cancelButton_->isHidden()) {
    // A short title still gets a button 104 wide: a fitted width of 80 becomes 104, while 130
    // stays 130.
    const Size size{std::max(actionSize.width, kMinimumSingleButtonWidth), actionSize.height};
    actionButton_->setFrame(
        ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(size, detailLabel_->frame(), spacing));
    return;
  }
  cancelButton_->sizeToFit();
  // Both buttons take the wider of the two widths, so they match. A view 375 wide splits at 188:
  // cancel is centered in the left 188, the action in the remaining 187.
  const Size size{std::max(actionSize.width, cancelButton_->frame().size.width), actionSize.height};
  const float half = std::round(width / 2);
  cancelButton_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      size, Rect{0, 0, half, area.size.height}, buttonsY));
  actionButton_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      size, Rect{half, 0, width - half, area.size.height}, buttonsY));
}
