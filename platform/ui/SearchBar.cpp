#include "platform/ui/SearchBar.h"

namespace platform {

const SearchBarClass& SearchBarClass::shared() {
  static const SearchBarClass metadata;
  return metadata;
}

void SearchBar::didSetUp() {
  View::didSetUp();
  field_ = View::make<TextField>();
  // The bar answers for its field, weakly like any delegate.
  field_->setDelegate(std::shared_ptr<TextFieldDelegate>(shared_from_this(), this));
  std::weak_ptr<View> weak = weak_from_this();
  field_->addHandler(
      [weak](Control&) {
        auto bar = std::static_pointer_cast<SearchBar>(weak.lock());
        if (!bar) return;
        if (auto delegate = bar->delegate_.lock())
          delegate->searchBarTextDidChange(*bar, bar->text());
      },
      ControlEventEditingChanged);
  cancelButton_ = Button::make();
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

void SearchBar::setShowsCancelButton(bool shows) {
  cancelButton_->setHidden(!shows);
  setNeedsLayout();
}

void SearchBar::layoutSubviews() {
  const Rect b = bounds();
  const float buttonWidth = showsCancelButton() ? kCancelButtonWidth : 0;
  field_->setFrame(
      {{b.minX() + 8, b.minY() + 8}, Size{b.width() - 16 - buttonWidth, b.height() - 16}});
  cancelButton_->setFrame({{b.maxX() - buttonWidth, b.minY()}, Size{buttonWidth, b.height()}});
}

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

std::optional<bool> SearchBar::textFieldShouldReturn(TextField& /*field*/) {
  if (auto delegate = delegate_.lock()) delegate->searchBarSearchButtonClicked(*this);
  return false;
}

}  // namespace platform
