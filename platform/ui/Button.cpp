/*
 * Keeps the title, colour and image values of each control state in one map and shows those of the
 * current state through a label and image views. Setters store a value and call refresh, as does a
 * state change; refresh looks up what the state shows, hands it to the subviews and asks for
 * layout. Layout then measures the current image and title and places them as one row inside the
 * content insets. The subviews exist from didSetUp on, so values set earlier wait in the map until
 * its closing refresh.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cfloat>

#include "internal/ControlDrawing.h"
#include "platform/gfx/GraphicsContextStack.h"

namespace platform {

namespace {

constexpr float kHighlightedFade = 0.2f;
constexpr float kDisabledImageAlpha = 0.4f;
constexpr float kHighlightedImageShade = 0.6f;
constexpr Size kDetailDisclosureSize{22, 22};
constexpr Size kGlowSize{40, 40};

bool isSystemLook(ButtonType type) {
  return type != ButtonType::Custom;
}

// Draws into a new image of the given size at the image's scale.
template <class Draw>
std::shared_ptr<const Image> render(Size size, float scale, Draw draw) {
  // The image must be taken before endImageContext, and the context is ended even when there was
  // none to draw in, so that begin and end stay paired on the stack.
  GraphicsContextStack::beginImageContext(size, false, scale);
  if (auto context = GraphicsContextStack::currentContext()) draw(*context, Rect{{0, 0}, size});
  auto image = GraphicsContextStack::imageFromCurrentImageContext();
  GraphicsContextStack::endImageContext();
  return image;
}

// Shaded where the image is opaque, clear where it is clear.
std::shared_ptr<const Image> darkened(const Image& image) {
  return render(image.size(), image.scale(), [&](GraphicsContext& context, const Rect& rect) {
    image.drawInRect(context, rect);
    // Multiplying by 0.6 grey turns white into 0.6 grey and leaves black black. The fill also
    // covers the clear parts of the rect, so the image is drawn once more with DestinationIn,
    // which keeps the result just where the image has alpha.
    context.setBlendMode(BlendMode::Multiply);
    context.setFillColor(Color::white(kHighlightedImageShade));
    context.fillRect(rect);
    image.drawInRect(context, rect, BlendMode::DestinationIn);
  });
}

std::shared_ptr<const Image> dimmed(const Image& image) {
  return render(image.size(), image.scale(), [&](GraphicsContext& context, const Rect& rect) {
    image.drawInRect(context, rect, BlendMode::Normal, kDisabledImageAlpha);
  });
}

// A circled "i".
std::shared_ptr<const Image> detailDisclosureImage() {
  return render(kDetailDisclosureSize, 0, [](GraphicsContext& context, const Rect& rect) {
    context.setStrokeColor(controlTintColor());
    context.setFillColor(controlTintColor());
    context.setLineWidth(1);
    // The inset of 1 leaves room for the half of the line that falls outside the path. In the 22
    // point square the centre is at 11, so the dot spans 9.75 to 12.25 across and the stem 10 to
    // 12, from 9 down to 17.
    context.addEllipseInRect(rect.insetBy(1, 1));
    context.strokePath();
    context.fillEllipseInRect({rect.midX() - 1.25f, 5, 2.5f, 2.5f});
    context.fillRect({rect.midX() - 1, 9, 2, 8});
  });
}

std::shared_ptr<const Image> glowImage() {
  return render(kGlowSize, 0, [](GraphicsContext& context, const Rect& rect) {
    // The inset of 12 leaves a 16 point disc in the 40 point image, with a margin as wide as the
    // shadow's blur around it.
    context.setShadow({0, 0}, 12, Color::white(1));
    context.setFillColor(Color::white(1, 0.8f));
    context.fillEllipseInRect(rect.insetBy(12, 12));
  });
}

}  // namespace

const ButtonClass& ButtonClass::shared() {
  static const ButtonClass metadata;
  return metadata;
}

std::shared_ptr<Button> Button::make(ButtonType type, const Rect& frame) {
  return View::make<Button>(frame, type);
}

void Button::didSetUp() {
  Control::didSetUp();
  backgroundView_ = View::make<ImageView>();
  imageView_ = View::make<ImageView>();
  // The label is made last of the three views, so a label that exists tells refresh and
  // layoutSubviews that the image views exist too. They are added from back to front: background,
  // image, title.
  titleLabel_ = View::make<Label>();
  titleLabel_->setFont(isSystemLook(type_) ? Font::systemFont(15) : Font::boldSystemFont(15));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
  addSubview(backgroundView_);
  addSubview(imageView_);
  addSubview(titleLabel_);
  if (type_ == ButtonType::DetailDisclosure) {
    setImage(detailDisclosureImage(), ControlStateNormal);
    // A frame given by the caller is kept; just an empty one grows to the size of the circled "i".
    if (bounds().isEmpty()) setFrame({frame().origin, kDetailDisclosureSize});
  }
  refresh();
}

template <class T>
T Button::lookUp(std::uint32_t state, T StateValues::*member) const {
  // The state is matched as a whole, not bit by bit: a highlighted and selected button looks for a
  // value stored under that combination and then for the normal one, passing over a value set for
  // highlighted alone. An optional holding an empty string counts as a value, so an empty title
  // hides the normal title, while nullopt lets it through.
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

void Button::setAdjustsImageWhenHighlighted(bool adjusts) {
  adjustsImageWhenHighlighted_ = adjusts;
  refresh();
}

void Button::setAdjustsImageWhenDisabled(bool adjusts) {
  adjustsImageWhenDisabled_ = adjusts;
  refresh();
}

void Button::setShowsTouchWhenHighlighted(bool shows) {
  showsTouchWhenHighlighted_ = shows;
  // The glow view is made on first use and kept; turning the option off later just leaves it
  // hidden by refresh.
  if (shows && !glowView_) {
    glowView_ = View::make<ImageView>({{0, 0}, kGlowSize});
    glowView_->setImage(glowImage());
    addSubview(glowView_);
  }
  refresh();
}

void Button::stateDidChange() {
  refresh();
}

Color Button::defaultTitleColor(std::uint32_t state) const {
  if (!isSystemLook(type_)) return Color::white(1);
  if (state & ControlStateDisabled) return Color::white(0.56f);
  return controlTintColor();
}

std::shared_ptr<const Image> Button::shownImage(std::uint32_t state) const {
  auto image = imageForState(state);
  if (!image) return image;
  // An image set for exactly this state is shown as it is. The adjustments below are for the
  // normal image standing in, and darkening comes before dimming when a custom button is both
  // highlighted and disabled.
  const auto own = values_.find(state);
  if (own != values_.end() && own->second.image) return image;
  // System buttons fade their whole content instead (refresh).
  if ((state & ControlStateHighlighted) && adjustsImageWhenHighlighted_ && !isSystemLook(type_)) {
    return darkened(*image);
  }
  if ((state & ControlStateDisabled) && adjustsImageWhenDisabled_) return dimmed(*image);
  return image;
}

void Button::refresh() {
  if (!titleLabel_) return;  // not set up yet
  const auto current = state();
  // The attributed lookup falls back to the normal state first, so a normal attributed title wins
  // over a plain title set for the current state.
  if (auto attributed = attributedTitleForState(current)) {
    titleLabel_->setAttributedText(std::move(attributed));
  } else {
    titleLabel_->setText(titleForState(current).value_or(""));
  }
  const bool fades = isSystemLook(type_) && (current & ControlStateHighlighted);
  const auto ownColor = titleColorForState(current);
  Color color = ownColor.value_or(defaultTitleColor(current));
  // A title colour set for the highlighted state replaces the fade. Otherwise the colour's own
  // alpha is scaled: 1 becomes 0.2 and 0.5 becomes 0.1.
  const auto highlightedColor = values_.find(ControlStateHighlighted);
  const bool hasHighlightedColor =
      highlightedColor != values_.end() && highlightedColor->second.titleColor;
  if (fades && !hasHighlightedColor) color = color.withAlpha(color.alpha() * kHighlightedFade);
  titleLabel_->setTextColor(color);
  titleLabel_->setShadowColor(titleShadowColorForState(current));
  imageView_->setImage(shownImage(current));
  imageView_->setAlpha(fades && adjustsImageWhenHighlighted_ ? kHighlightedFade : 1);
  backgroundView_->setImage(backgroundImageForState(current));
  if (glowView_) {
    glowView_->setHidden(!(showsTouchWhenHighlighted_ && (current & ControlStateHighlighted)));
  }
  // A new title or image can change the sizes that the row is placed by.
  setNeedsLayout();
}

Size Button::titleSize() const {
  if (!titleLabel_ || titleLabel_->text().empty()) return {0, 0};
  // Measured without a limit; placeInArea cuts the width down to the room that is left.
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
  // The image keeps its full width and the title gets what remains. In an area 100 wide, an image
  // of 20 and a title of 50 make a total of 70, so centring puts the image at 15 and the title at
  // 35. A title of 120 is cut to 80 and the row starts at 0.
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
  // Vertically the image and the title are aligned separately, by their own heights; Fill
  // stretches the asked part to the height of the area.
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
  // The title and image insets each shrink a separate copy of the content rect, so they shift one
  // part without moving the other. With centring, a left title inset of 10 in the example of
  // placeInArea moves the title from 35 to 40, half the inset.
  return placeInArea(contentRect.insetBy(titleEdgeInsets_), false);
}

Rect Button::imageRectForContentRect(const Rect& contentRect) const {
  return placeInArea(contentRect.insetBy(imageEdgeInsets_), true);
}

Size Button::sizeThatFits(Size /*size*/) const {
  const Size image = imageSize();
  const Size title = titleSize();
  // The row's width plus the content insets: insets of 10 on both sides, an image of 20 and a
  // title of 50 give 90. Title and image insets do not count, and a background image sets a lower
  // bound on both dimensions.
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
  // The glow keeps its own size and is just centred, so it can reach past the edges of a small
  // button.
  if (glowView_) glowView_->setCenter({bounds().midX(), bounds().midY()});
}

}  // namespace platform
