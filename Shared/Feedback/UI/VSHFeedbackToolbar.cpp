/*
 * Turns bar items into buttons and lays them out in two groups, split at the first flexible space.
 * setItems keeps buttons_ index for index with items_, and layoutSubviews relies on that: it finds
 * the split in one list and places the buttons of the other. A tap goes from the button's handler
 * to the item's sendAction.
 */
#include "Shared/Feedback/UI/VSHFeedbackToolbar.h"

#include "platform/text/Font.h"

using namespace platform;

namespace {

bool isFlexibleSpace(const BarButtonItem& item) {
  return item.systemItem() == BarButtonSystemItem::FlexibleSpace;
}

// The platform's titles of the system items the feedback screens use.
std::optional<std::string> titleOf(const BarButtonItem& item) {
  if (item.title.get()) return item.title.get();
  switch (item.systemItem().value_or(BarButtonSystemItem::FixedSpace)) {
    case BarButtonSystemItem::Cancel:
      return "Cancel";
    case BarButtonSystemItem::Done:
      return "Done";
    default:
      return std::nullopt;
  }
}

}  // namespace

void VSHFeedbackToolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
  // Old buttons leave the view before the list is cleared, or they would stay on the bar.
  for (const auto& button : buttons_)
    if (button) button->removeFromSuperview();
  buttons_.clear();
  items_ = std::move(items);
  for (const auto& item : items_) {
    if (isFlexibleSpace(*item)) {
      buttons_.push_back(nullptr);
      continue;
    }
    auto button = Button::make(ButtonType::System);
    button->setTitle(titleOf(*item), ControlStateNormal);
    if (item->style.get() == BarButtonItemStyle::Done)
      button->titleLabel()->setFont(Font::boldSystemFont(17));
    button->setAccessibilityIdentifier(item->accessibilityIdentifier());
    button->setEnabled(item->enabled.get());
    // Held weakly, so a button does not keep its item alive; a tap after the item is gone does
    // nothing.
    std::weak_ptr<BarButtonItem> weakItem = item;
    button->addHandler(
        [weakItem](Control& sender) {
          if (const auto tapped = weakItem.lock()) tapped->sendAction(&sender);
        },
        ControlEventTouchUpInside);
    addSubview(button);
    buttons_.push_back(std::move(button));
  }
  setNeedsLayout();
}

Size VSHFeedbackToolbar::sizeThatFits(Size size) const {
  return {size.width, kHeight};
}

void VSHFeedbackToolbar::layoutSubviews() {
  View::layoutSubviews();
  const Rect area = bounds();
  // Buttons before the first flexible space go from the left, the rest from the right.
  std::size_t split = buttons_.size();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (isFlexibleSpace(*items_[i])) {
      split = i;
      break;
    }
  }
  float x = kMargin;
  // No null check is needed: split is the first flexible space, so the buttons before it exist.
  for (std::size_t i = 0; i < split; ++i) {
    const auto& button = buttons_[i];
    button->sizeToFit();
    button->setFrame({x, 0, button->bounds().width(), area.height()});
    x += button->bounds().width() + kMargin;
  }
  float right = area.width() - kMargin;
  // Going from the last button back keeps the items' order on screen. In a width of 320 with
  // buttons 40 and 60 wide, the last starts at 310 - 60 = 250 and the one before at 240 - 40 =
  // 200.
  for (std::size_t i = buttons_.size(); i-- > split;) {
    const auto& button = buttons_[i];
    if (!button) continue;
    button->sizeToFit();
    right -= button->bounds().width();
    button->setFrame({right, 0, button->bounds().width(), area.height()});
    right -= kMargin;
  }
}
