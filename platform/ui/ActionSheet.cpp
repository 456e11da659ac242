/*
 * Shows a column of choice buttons in a window of its own and reports the chosen index to a
 * delegate. Both public show calls meet in show(), which builds the window, the dimming view and
 * the sheet. Button presses, taps outside the sheet on a pad and the background notification all
 * end in dismissWithClickedButtonIndex(), which drops what show() built. window_ doubles as the
 * visible flag. Titles and indexes must be set before showing, because the buttons are built once
 * per showing.
 */
#include "platform/ui/ActionSheet.h"

#include <algorithm>

#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Assert.h"
#include "platform/core/NotificationCenter.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

constexpr float kDimmedAlpha = 0.4f;

bool onPad() {
  return Screen::main()->idiom() == UserInterfaceIdiom::Pad;
}

}  // namespace

std::shared_ptr<ActionSheet> ActionSheet::create(std::optional<std::string> title,
                                                 std::weak_ptr<ActionSheetDelegate> delegate) {
  return std::make_shared<ActionSheet>(PassKey<ActionSheet>(), std::move(title),
                                       std::move(delegate));
}

ActionSheet::ActionSheet(PassKey<ActionSheet>, std::optional<std::string> title,
                         std::weak_ptr<ActionSheetDelegate> delegate)
    : title_(std::move(title)), delegate_(std::move(delegate)) {}

ActionSheet::~ActionSheet() = default;

// Indexes count from 0 in the order of adding; nothing removes a title, so an index stays valid.
std::int32_t ActionSheet::addButtonWithTitle(std::string title) {
  titles_.push_back(std::move(title));
  return numberOfButtons() - 1;
}

const std::string& ActionSheet::buttonTitleAtIndex(std::int32_t index) const {
  PLATFORM_ASSERT(index >= 0 && index < numberOfButtons(), "no button at that index");
  return titles_[static_cast<std::size_t>(index)];
}

void ActionSheet::showInView(const std::shared_ptr<View>& view, bool animated) {
  show(view, std::nullopt, animated);
}

void ActionSheet::showFromRect(const Rect& rect, const std::shared_ptr<View>& view, bool animated) {
  show(view, rect, animated);
}

void ActionSheet::show(const std::shared_ptr<View>& view, std::optional<Rect> rect, bool animated) {
  PLATFORM_ASSERT_MAIN_THREAD();
  const auto host = view ? view->window() : nullptr;
  // A null view, a view outside a window and a sheet already visible all leave things as they are.
  if (isVisible() || !host) return;
  // A deliberate cycle that dismissal breaks; without it the sheet could be destroyed while its
  // window still shows, once the caller lets go.
  keptAlive_ = shared_from_this();
  window_ = Window::make(host->screen());
  window_->setWindowLevel(Window::kLevelAlert);
  const Rect bounds = window_->bounds();
  const bool pad = onPad();
  const auto dimming = View::make(bounds);
  // On a pad the view is fully transparent but still needed, as it receives the taps beside the
  // sheet.
  dimming->setBackgroundColor(Color::white(0, pad ? 0 : kDimmedAlpha));
  window_->addSubview(dimming);
  if (pad) {
    auto tap = std::make_shared<TapGestureRecognizer>();
    std::weak_ptr<ActionSheet> weak = weak_from_this();
    tap->addAction([weak](GestureRecognizer& recognizer) {
      const auto self = weak.lock();
      if (self && recognizer.state() == GestureRecognizerState::Ended) {
        // The cancel index is read at the tap, not when the sheet is shown.
        self->press(self->cancelButtonIndex_);
      }
    });
    dimming->addGestureRecognizer(tap);
  }

  sheet_ = makeSheet(pad ? kPadWidth : bounds.width(), !pad);
  const Size size = sheet_->bounds().size;
  // The phone position, flush with the bottom edge: a 202-high sheet in a 480-high window starts
  // at y 278.
  Rect frame{0, bounds.height() - size.height, size.width, size.height};
  if (pad) {
    const Rect anchor = rect ? view->convertRectToView(*rect, nullptr)
                             : view->convertRectToView(view->bounds(), nullptr);
    frame = rect ? padFrame(size, anchor, bounds)
                 : Rect{anchor.midX() - size.width / 2, anchor.midY() - size.height / 2, size.width,
                        size.height};
  }
  window_->addSubview(sheet_);
  window_->setHidden(false);

  std::weak_ptr<ActionSheet> weak = weak_from_this();
  backgroundObserver_ = NotificationCenter::defaultCenter().addObserver(
      kApplicationDidEnterBackgroundNotification, [weak](const Notification&) {
        if (const auto self = weak.lock()) self->cancelForBackground();
      });
  if (!animated || pad) {
    sheet_->setFrame(frame);
    return;
  }
  // Starts one sheet height lower, just below the window, and outside any animation, so that only
  // the rise to the final frame is animated.
  View::performWithoutAnimation([&] { sheet_->setFrame(frame.offsetBy(0, size.height)); });
  View::animate(kAnimationDuration, [&] { sheet_->setFrame(frame); });
}

// The title and the buttons stacked in one column; the cancel button last, apart.
std::shared_ptr<View> ActionSheet::makeSheet(float width, bool withCancel) {
  // The height is unknown until the column is stacked; the last setFrame sets it.
  auto sheet = View::make({0, 0, width, 0});
  sheet->setBackgroundColor(Color::white(0.95f));
  sheet->setAccessibilityViewIsModal(true);
  const float inner = width - 2 * kMargin;
  float y = kMargin;
  if (title_) {
    auto label = View::make<Label>({kMargin, y, inner, kButtonHeight});
    label->setText(*title_);
    label->setFont(Font::systemFont(13));
    label->setTextColor(Color::white(0.45f));
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(2);
    sheet->addSubview(label);
    y += kButtonHeight;
  }
  for (std::int32_t index = 0; index < numberOfButtons(); ++index) {
    // Skipped on a pad too, where no cancel button follows.
    if (index == cancelButtonIndex_) continue;
    auto button = makeButton(index, inner);
    button->setFrame({kMargin, y, inner, kButtonHeight});
    sheet->addSubview(button);
    // The extra point leaves a line of the sheet's background between buttons.
    y += kButtonHeight + 1;
  }
  // The range check keeps kNoButton, or an index past the titles, from reaching the assertion in
  // buttonTitleAtIndex().
  if (withCancel && cancelButtonIndex_ >= 0 && cancelButtonIndex_ < numberOfButtons()) {
    y += kMargin;
    auto button = makeButton(cancelButtonIndex_, inner);
    button->setFrame({kMargin, y, inner, kButtonHeight});
    sheet->addSubview(button);
    y += kButtonHeight;
  }
  // A title, two plain buttons and a cancel button give 8 + 44 + 2 × 45 + 8 + 44 + 8 = 202.
  sheet->setFrame({0, 0, width, y + kMargin});
  return sheet;
}

std::shared_ptr<Button> ActionSheet::makeButton(std::int32_t index, float width) {
  auto button = Button::make(ButtonType::Custom, {0, 0, width, kButtonHeight});
  const std::string& title = buttonTitleAtIndex(index);
  button->setTitle(title, ControlStateNormal);
  const bool destructive = index == destructiveButtonIndex_;
  button->setTitleColor(destructive ? Color::rgba(1, 0.23f, 0.19f) : Color::rgba(0, 0.48f, 1),
                        ControlStateNormal);
  button->titleLabel()->setFont(index == cancelButtonIndex_ ? Font::boldSystemFont(20)
                                                            : Font::systemFont(20));
  button->setBackgroundColor(Color::white(1));
  button->setIsAccessibilityElement(true);
  button->setAccessibilityLabel(title);
  button->setAccessibilityTraits(AccessibilityTraitButton);
  button->setTag(index);
  // Held weakly, since the sheet owns the button through sheet_ and a strong capture would close a
  // second cycle.
  std::weak_ptr<ActionSheet> weak = weak_from_this();
  button->addHandler(
      [weak, index](Control&) {
        if (const auto self = weak.lock()) self->press(index);
      },
      ControlEventTouchUpInside);
  return button;
}

// Below the anchor when it fits, else above; kept inside the window.
Rect ActionSheet::padFrame(Size size, const Rect& anchor, const Rect& bounds) const {
  float x = anchor.midX() - size.width / 2;
  // std::clamp needs its low bound no higher than its high one, so the window must be at least 16
  // wider than the sheet: 288 for kPadWidth.
  x = std::clamp(x, bounds.minX() + kMargin, bounds.maxX() - kMargin - size.width);
  float y = anchor.maxY() + kMargin;
  // With a 200-high sheet, a 1024-high window and an anchor from y 900 to 940, 948 + 200 passes
  // the edge, so y becomes 900 - 8 - 200 = 692.
  if (y + size.height > bounds.maxY()) y = anchor.minY() - kMargin - size.height;
  y = std::max(y, bounds.minY() + kMargin);
  return {x, y, size.width, size.height};
}

void ActionSheet::press(std::int32_t index) {
  // Keeps the sheet alive to the end of the call: the delegate may dismiss it, which releases
  // keptAlive_.
  const auto self = shared_from_this();
  if (!isVisible()) return;
  // The delegate hears of the press while the sheet is still visible; if it dismisses the sheet
  // itself, the call below returns early.
  if (const auto delegate = delegate_.lock())
    delegate->actionSheetClickedButtonAtIndex(*this, index);
  dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::cancelForBackground() {
  const auto self = shared_from_this();
  if (!isVisible()) return;
  // Going to the background is reported without an index, through a different delegate method from
  // a press.
  if (const auto delegate = delegate_.lock()) delegate->actionSheetCancel(*this);
  dismissWithClickedButtonIndex(cancelButtonIndex_, false);
}

void ActionSheet::dismissWithClickedButtonIndex(std::int32_t /*index*/, bool /*animated*/) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!isVisible()) return;
  backgroundObserver_ = {};
  window_->setHidden(true);
  window_.reset();
  sheet_.reset();
  // Must stay last: it can release the final reference and destroy the sheet, so no member may be
  // used after it.
  keptAlive_.reset();
}

}  // namespace platform
