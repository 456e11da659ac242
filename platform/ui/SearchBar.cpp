/*
 * Builds a bar out of a text field and a cancel button, and turns what happens in them into calls
 * to the bar's own delegate. Typing and button taps arrive through control handlers, while the
 * start and end of editing and the return key arrive through the field's delegate methods. Each
 * path locks the weakly held delegate at the moment of the event, so it may be replaced or go away
 * at any time. Setup must run before the other methods, since it creates the two subviews they
 * use.
 */
#include "platform/ui/SearchBar.h"

#include "platform/gfx/GraphicsContextStack.h"
#include "platform/ui/ImageView.h"

namespace platform {

namespace {

constexpr Size kMagnifierSize{26, 14};

// A lens and its handle, left-aligned with room to the right before the text.
std::shared_ptr<const Image> magnifierImage() {
  GraphicsContextStack::beginImageContext(kMagnifierSize, false, 0);
  if (auto context = GraphicsContextStack::currentContext()) {
    context->setStrokeColor(Color::white(0.55f));
    context->setLineWidth(1.5f);
    context->addEllipseInRect({7.75f, 1.75f, 8.5f, 8.5f});
    context->strokePath();
    // The handle starts on the lens's rim: the centre is (12, 6) and the radius 4.25, so the point
    // at 45 degrees lies about 3 further right and down, at (15, 9).
    context->moveTo({15, 9});
    context->addLineTo({18.5f, 12.5f});
    context->strokePath();
  }
  // Taken before the context ends, while the drawing is still current.
  auto image = GraphicsContextStack::imageFromCurrentImageContext();
  GraphicsContextStack::endImageContext();
  return image;
}

}  // namespace

const SearchBarClass& SearchBarClass::shared() {
  static const SearchBarClass metadata;
  return metadata;
}

// The bar must already be owned by a shared_ptr here, because shared_from_this throws otherwise.
void SearchBar::didSetUp() {
  View::didSetUp();
  field_ = View::make<TextField>();
  field_->setBorderStyle(TextBorderStyle::RoundedRect);
  field_->setFont(Font::systemFont(14));
  field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
  field_->setReturnKeyType(ReturnKeyType::Search);
  auto magnifier = View::make<ImageView>({0, 0, kMagnifierSize.width, kMagnifierSize.height});
  magnifier->setImage(magnifierImage());
  field_->setLeftView(magnifier);
  field_->setLeftViewMode(TextFieldViewMode::Always);
  // The bar answers for its field, weakly like any delegate.
  field_->setDelegate(std::shared_ptr<TextFieldDelegate>(shared_from_this(), this));
  // The bar owns both controls and they keep these handlers, so a strong capture would form a
  // cycle that keeps the bar alive.
  std::weak_ptr<View> weak = weak_from_this();
  field_->addHandler(
      [weak](Control&) {
        auto bar = std::static_pointer_cast<SearchBar>(weak.lock());
        if (!bar) return;
        if (auto delegate = bar->delegate_.lock())
          delegate->searchBarTextDidChange(*bar, bar->text());
      },
      ControlEventEditingChanged);
  cancelButton_ = Button::make(ButtonType::System);
  cancelButton_->setTitle("Cancel", ControlStateNormal);
  cancelButton_->setHidden(true);
  cancelButton_->addHandler(
      [weak](Control&) {
        auto bar = std::static_pointer_cast<SearchBar>(weak.lock());
        if (!bar) return;
        if (auto delegate = bar->delegate_.lock()) delegate->searchBarCancelButtonClicked(*bar);
      },
      ControlEventTouchUpInside);
  addSubview(field_);
  addSubview(cancelButton_);
  setNeedsLayout();
}

// The field's width depends on the button's visibility, hence the new layout.
void SearchBar::setShowsCancelButton(bool shows) {
  cancelButton_->setHidden(!shows);
  setNeedsLayout();
}

// In bounds of 320 by 44 at the origin without the button, the field gets (8, 8, 304, 28). A shown
// button takes its width from the field and leaves the 8-point gap between them.
void SearchBar::layoutSubviews() {
  const Rect b = bounds();
  const float buttonWidth = showsCancelButton() ? kCancelButtonWidth : 0;
  field_->setFrame(
      {{b.minX() + 8, b.minY() + 8}, Size{b.width() - 16 - buttonWidth, b.height() - 16}});
  cancelButton_->setFrame({{b.maxX() - buttonWidth, b.minY()}, Size{buttonWidth, b.height()}});
}

void SearchBar::drawRect(const Rect& /*rect*/) {
  auto context = GraphicsContextStack::currentContext();
  if (!context) return;
  const Rect b = bounds();
  context->setFillColor(Color::rgba(0.79f, 0.79f, 0.81f));
  context->fillRect(b);
  context->setFillColor(Color::white(0.68f));
  // Painted after the background, which would otherwise cover this line.
  context->fillRect({b.minX(), b.maxY() - 0.5f, b.width(), 0.5f});
}

// Without a delegate the answer is empty, not a refusal.
std::optional<bool> SearchBar::textFieldShouldBeginEditing(TextField& /*field*/) {
  const auto delegate = delegate_.lock();
  return delegate ? delegate->searchBarShouldBeginEditing(*this) : std::nullopt;
}

void SearchBar::textFieldDidBeginEditing(TextField& /*field*/) {
  if (auto delegate = delegate_.lock()) delegate->searchBarTextDidBeginEditing(*this);
}

void SearchBar::textFieldDidEndEditing(TextField& /*field*/) {
  if (auto delegate = delegate_.lock()) delegate->searchBarTextDidEndEditing(*this);
}

// The answer is false with or without a delegate, which only hears of the key and cannot change
// the result.
std::optional<bool> SearchBar::textFieldShouldReturn(TextField& /*field*/) {
  if (auto delegate = delegate_.lock()) delegate->searchBarSearchButtonClicked(*this);
  return false;
}

}  // namespace platform
