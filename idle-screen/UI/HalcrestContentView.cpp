/*
 * Measures and draws a device's card. The class object works out a card's height from the device
 * record before a view needs to exist, while the view takes texts and picture in
 * updateViewWithObject and stacks them in layoutSubviews. The two add up the lines separately and
 * share only pictureHeight and the margin, so a change to the stacking has to be made in both.
 */
#include "idle-screen/UI/HalcrestContentView.h"

#include <algorithm>
#include <cmath>

#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "idle-screen/UI/HalcrestContentViewObject.h"
#include "platform/gfx/Image.h"
#include "platform/text/StringDrawing.h"

using namespace platform;

namespace {

// Null for a null object and for one of another type. The pointer is borrowed from the card, so
// the object must outlive its use.
const HalcrestPlixDevice* deviceOf(const LMObject* object) {
  const auto* card = dynamic_cast<const HalcrestContentViewObject*>(object);
  return card ? card->device().get() : nullptr;
}

float pictureHeight(const Image* picture, float width) {
  // The width test also keeps the division below from dividing by zero. A 400 by 300 picture at
  // width 300 gives 225.
  if (!picture || picture->size().width <= 0) return 0;
  return std::round(width * picture->size().height / picture->size().width);
}

std::shared_ptr<Label> captionLabel() {
  auto label = View::make<Label>();
  label->setFont(AppSmallTextFont());
  label->setTextColor(AppCaptionTextColor());
  label->setBackgroundColor(Color::clear());
  return label;
}

}  // namespace

const HalcrestContentViewClass& HalcrestContentViewClass::shared() {
  static const HalcrestContentViewClass metadata;
  return metadata;
}

std::shared_ptr<View> HalcrestContentViewClass::makeContentView() const {
  return View::make<HalcrestContentView>();
}

std::optional<float> HalcrestContentViewClass::heightForObject(const LMObjectPtr& object,
                                                               float width) const {
  const auto* device = deviceOf(object.get());
  // An object that is no device card takes no room.
  if (!device) return 0.0f;
  float height = pictureHeight(device->thumbnailImage().get(), width);
  const auto& content = device->content();
  if (!content) return height;
  bool hasText = false;
  if (!content->title().empty()) {
    height += sizeWithFont(content->title(), AppBodyFont()).height + HalcrestContentView::kMargin;
    hasText = true;
  }
  for (const auto& attribution : content->imageattribution()) {
    height += HalcrestContentView::kMargin +
              sizeWithFont(attribution.attributiontext(), AppLargeTextFont()).height;
    hasText = true;
  }
  // The closing margin comes only with text, so a picture alone ends at its own edge. A picture of
  // 225, a title 20 high and one attribution 16 high give 225 + 28 + 24 + 8 = 285.
  if (hasText) height += HalcrestContentView::kMargin;
  return height;
}

void HalcrestContentView::makeSubviews() {
  // Each view is made once and kept for later cards. The order of adding is the stacking order:
  // the strip has to come after the picture and before the two labels that are read on top of it.
  if (!imageView_) {
    imageView_ = View::make<ImageView>();
    imageView_->setContentMode(ViewContentMode::ScaleAspectFit);
    imageView_->setAutoresizingMask(AutoresizingFlexibleHeight);
    addSubview(imageView_);
  }
  if (!deviceNameBackground_) {
    deviceNameBackground_ = View::make<View>();
    deviceNameBackground_->setBackgroundColor(Color::white(0, 0.4f));
    addSubview(deviceNameBackground_);
  }
  if (!deviceNameLabel_) {
    deviceNameLabel_ = View::make<Label>();
    deviceNameLabel_->setFont(AppBodyFont());
    deviceNameLabel_->setTextColor(AppLightTextColor());
    deviceNameLabel_->setBackgroundColor(Color::clear());
    addSubview(deviceNameLabel_);
  }
  if (!topicLabel_) {
    topicLabel_ = captionLabel();
    addSubview(topicLabel_);
  }
}

void HalcrestContentView::updateViewWithObject(const LMObjectPtr& object) {
  const auto* card = dynamic_cast<const HalcrestContentViewObject*>(object.get());
  // Set before the early return, so that a view last used for a disabled card does not stay
  // dimmed.
  setAlpha(card && card->disabled() ? 0.3f : 1.0f);
  const auto* device = card ? card->device().get() : nullptr;
  if (!device || !device->content()) return setNeedsLayout();
  const auto& content = *device->content();
  makeSubviews();
  imageView_->setImage(device->thumbnailImage());
  deviceNameLabel_->setText(device->friendlyName().value_or(""));
  topicLabel_->setText(content.settingname());
  // The title label is made at the first card with a title. A later card without one sets it to
  // empty text, which layoutSubviews skips, so no gap is left.
  if (content.has_title() && !titleLabel_) {
    titleLabel_ = View::make<Label>();
    titleLabel_->setTextColor(Color::black());
    titleLabel_->setFont(AppTextFont());
    addSubview(titleLabel_);
  }
  if (titleLabel_) titleLabel_->setText(content.title());
  // The number of attributions differs from card to card, so their labels are made anew. They must
  // leave the view before the list is cleared, or the old lines would stay on screen.
  for (const auto& label : attributionLabels_) label->removeFromSuperview();
  attributionLabels_.clear();
  for (const auto& attribution : content.imageattribution()) {
    auto label = captionLabel();
    label->setText(attribution.attributiontext());
    addSubview(label);
    attributionLabels_.push_back(std::move(label));
  }
  setNeedsLayout();
}

void HalcrestContentView::prepareForReuse() {
  for (const auto& label : {deviceNameLabel_, topicLabel_, titleLabel_})
    if (label) label->setText("");
  if (imageView_) imageView_->setImage(nullptr);
  for (const auto& label : attributionLabels_) label->setText("");
  attributionLabels_.clear();
}

void HalcrestContentView::layoutSubviews() {
  View::layoutSubviews();
  // Until makeSubviews has run, the strip and its labels are null as well, and layOutNameStrip
  // uses them unchecked.
  if (!imageView_) return;
  const float width = bounds().size.width;
  const Rect imageFrame{0, 0, width, pictureHeight(imageView_->image().get(), width)};
  imageView_->setFrame(imageFrame);
  layOutNameStrip(imageFrame);

  float bottom = imageFrame.maxY();
  // Each line starts a margin below the last: under a picture of 225, a title 20 high spans 233 to
  // 253 and the next line starts at 261.
  const auto placeLine = [&](Label& label) {
    auto size = label.sizeThatFits({width - kMargin, 0});
    size.width = width - kMargin;
    label.setFrame(ManualLayoutUtils::makeRectOfSize(size, kMargin, bottom + kMargin));
    bottom = label.frame().maxY();
  };
  if (titleLabel_ && !titleLabel_->text().empty()) placeLine(*titleLabel_);
  for (const auto& label : attributionLabels_)
    if (!label->text().empty()) placeLine(*label);
}

void HalcrestContentView::layOutNameStrip(const Rect& imageFrame) {
  const float width = imageFrame.size.width;
  deviceNameBackground_->setFrame(ManualLayoutUtils::makeRectOfSize(
      {width, kNameStripHeight}, imageFrame.origin.x, imageFrame.maxY() - kNameStripHeight));
  const Rect area = deviceNameBackground_->frame().insetBy({kMargin, kMargin, kMargin, kMargin});
  const float available = area.size.width;
  auto nameSize = deviceNameLabel_->sizeThatFits({available, area.size.height});
  auto topicSize = topicLabel_->sizeThatFits({available, area.size.height});
  nameSize.width = std::min(nameSize.width, available);
  topicSize.width = std::min(topicSize.width, available);
  // Too long together, the two names split the strip about 70 to 30 with a gap of 8. At 284
  // available the shares are 194.8 and 81.2. If just one exceeds its share, it gets what the other
  // leaves: a name of 250 beside a topic of 60 is cut to 216, and a topic of 200 beside a name of
  // 150 to 126.
  if (nameSize.width + topicSize.width > available) {
    const float nameShare = 0.7f * available - 4;
    const float topicShare = 0.3f * available - 4;
    if (nameSize.width >= nameShare && topicSize.width >= topicShare) {
      nameSize.width = nameShare;
      topicSize.width = topicShare;
    } else if (nameSize.width > nameShare) {
      nameSize.width = available - topicSize.width - 8;
    } else {
      topicSize.width = available - nameSize.width - 8;
    }
  }
  deviceNameLabel_->setFrame(ManualLayoutUtils::makeRectOfSizeBottomAlignedInRect(nameSize, area));
  topicLabel_->setFrame(ManualLayoutUtils::makeRectOfSizeBottomRightAlignedInRect(topicSize, area));
}
