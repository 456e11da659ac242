#include "platform/ui/Button.h"

#include <algorithm>
#include <cfloat>

namespace platform {

const ButtonClass& ButtonClass::shared() {
  static const ButtonClass metadata;
  return metadata;
}

std::shared_ptr<Button> Button::make(ButtonType /*type*/, const Rect& frame) {
  auto button = View::make<Button>(frame);
  button->buildSubviews();
  return button;
}

void Button::buildSubviews() {
  backgroundView_ = View::make<ImageView>();
  imageView_ = View::make<ImageView>();
  titleLabel_ = View::make<Label>();
  titleLabel_->setFont(Font::boldSystemFont(15));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
  addSubview(backgroundView_);
  addSubview(imageView_);
  addSubview(titleLabel_);
  refresh();
}

template <class T>
T Button::lookUp(std::uint32_t state, T StateValues::*member) const {
  for (const auto key : {state, static_cast<std::uint32_t>(ControlStateNormal)}) {
    const auto found = values_.find(key);
    if (found != values_.end() && found->second.*member) return found->second.*member;
  }
  return T{};
}

void Button::setTitle(std::optional<std::string> title, std::uint32_t state) {
  values_[state].title = std::move(title);
  refresh();
}

void Button::setAttributedTitle(std::optional<AttributedString> title, std::uint32_t state) {
  values_[state].attributedTitle = std::move(title);
  refresh();
}

void Button::setTitleColor(std::optional<Color> color, std::uint32_t state) {
  values_[state].titleColor = std::move(color);
  refresh();
}

void Button::setTitleShadowColor(std::optional<Color> color, std::uint32_t state) {
  values_[state].titleShadowColor = std::move(color);
  refresh();
}

void Button::setImage(std::shared_ptr<const Image> image, std::uint32_t state) {
  values_[state].image = std::move(image);
  refresh();
}

void Button::setBackgroundImage(std::shared_ptr<const Image> image, std::uint32_t state) {
  values_[state].backgroundImage = std::move(image);
  refresh();
}

std::optional<std::string> Button::titleForState(std::uint32_t state) const {
  return lookUp(state, &StateValues::title);
}

std::optional<AttributedString> Button::attributedTitleForState(std::uint32_t state) const {
  return lookUp(state, &StateValues::attributedTitle);
}

std::optional<Color> Button::titleColorForState(std::uint32_t state) const {
  return lookUp(state, &StateValues::titleColor);
}

std::optional<Color> Button::titleShadowColorForState(std::uint32_t state) const {
  return lookUp(state, &StateValues::titleShadowColor);
}

std::shared_ptr<const Image> Button::imageForState(std::uint32_t state) const {
  return lookUp(state, &StateValues::image);
}

std::shared_ptr<const Image> Button::backgroundImageForState(std::uint32_t state) const {
  return lookUp(state, &StateValues::backgroundImage);
}

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
  contentEdgeInsets_ = insets;
  setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
  titleEdgeInsets_ = insets;
  setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets) {
  imageEdgeInsets_ = insets;
  setNeedsLayout();
}

void Button::stateDidChange() {
  refresh();
}

void Button::refresh() {
  if (!titleLabel_) return;
  const auto current = state();
  if (auto attributed = attributedTitleForState(current)) {
    titleLabel_->setAttributedText(std::move(attributed));
  } else {
    titleLabel_->setText(titleForState(current).value_or(""));
  }
  titleLabel_->setTextColor(titleColorForState(current).value_or(Color::white(1)));
  titleLabel_->setShadowColor(titleShadowColorForState(current));
  imageView_->setImage(imageForState(current));
  backgroundView_->setImage(backgroundImageForState(current));
  setNeedsLayout();
}

Size Button::titleSize() const {
  if (!titleLabel_ || titleLabel_->text().empty()) return {0, 0};
  return titleLabel_->sizeThatFits({FLT_MAX, FLT_MAX});
}

Size Button::imageSize() const {
  const auto image = currentImage();
  return image ? image->size() : Size{0, 0};
}

Rect Button::contentRectForBounds(const Rect& bounds) const {
  return bounds.insetBy(contentEdgeInsets_);
}

Rect Button::placeInArea(const Rect& area, bool image) const {
  const Size imageSize = this->imageSize();
  Size titleSize = this->titleSize();
  titleSize.width = std::min(titleSize.width, std::max(0.0f, area.width() - imageSize.width));
  const float total = imageSize.width + titleSize.width;
  float x = area.minX();
  switch (contentHorizontalAlignment()) {
    case ControlContentHorizontalAlignment::Center:
      x += (area.width() - total) / 2;
      break;
    case ControlContentHorizontalAlignment::Right:
      x = area.maxX() - total;
      break;
    case ControlContentHorizontalAlignment::Left:
    case ControlContentHorizontalAlignment::Fill:
      break;
  }
  const Size part = image ? imageSize : titleSize;
  if (!image) x += imageSize.width;
  float height = part.height;
  float y = area.minY();
  switch (contentVerticalAlignment()) {
    case ControlContentVerticalAlignment::Center:
      y += (area.height() - height) / 2;
      break;
    case ControlContentVerticalAlignment::Bottom:
      y = area.maxY() - height;
      break;
    case ControlContentVerticalAlignment::Fill:
      height = area.height();
      break;
    case ControlContentVerticalAlignment::Top:
      break;
  }
  return {{x, y}, Size{part.width, height}};
}

Rect Button::titleRectForContentRect(const Rect& contentRect) const {
  return placeInArea(contentRect.insetBy(titleEdgeInsets_), false);
}

Rect Button::imageRectForContentRect(const Rect& contentRect) const {
  return placeInArea(contentRect.insetBy(imageEdgeInsets_), true);
}

Size Button::sizeThatFits(Size /*size*/) const {
  const Size image = imageSize();
  const Size title = titleSize();
  Size fit{
      contentEdgeInsets_.left + image.width + title.width + contentEdgeInsets_.right,
      contentEdgeInsets_.top + std::max(image.height, title.height) + contentEdgeInsets_.bottom};
  if (const auto background = backgroundImageForState(state())) {
    fit.width = std::max(fit.width, background->size().width);
    fit.height = std::max(fit.height, background->size().height);
  }
  return fit;
}

void Button::layoutSubviews() {
  if (!titleLabel_) return;
  const Rect content = contentRectForBounds(bounds());
  backgroundView_->setFrame(backgroundRectForBounds(bounds()));
  imageView_->setFrame(imageRectForContentRect(content));
  titleLabel_->setFrame(titleRectForContentRect(content));
}

}  // namespace platform
