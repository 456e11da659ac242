/*
 * Shows short messages in one box that is reused for each of them. The static functions reach that
 * box through toast() and end in showMessage or hide. showMessage measures the text, sizes the box
 * around it, places and turns it for the interface orientation, then moves it to the key window.
 * The hide timer lives outside the box, in a static slot that setToastHideTimer alone replaces.
 */
#include "Shared/Feedback/UI/VSHToast.h"

#include <cmath>
#include <numbers>

#include "platform/text/StringDrawing.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

std::shared_ptr<Timer>& hideTimer() {
  static std::shared_ptr<Timer> timer;
  return timer;
}

// The origin is that of the box before its turn; the turn is then made about the box's centre.
struct Placement {
  Point origin;
  float rotation = 0;
};

// Orientation 3 turns the box a quarter clockwise, 4 a quarter anticlockwise.
Placement placementFor(Size screen, Size box, InterfaceOrientation orientation, bool centered) {
  constexpr float kPi = std::numbers::pi_v<float>;
  const float margin = VSHToast::kBottomMargin;
  const float middleX = std::floor((screen.width - box.width) / 2);
  const float middleY = std::floor((screen.height - box.height) / 2);
  if (centered) {
    switch (orientation) {
      case InterfaceOrientation::PortraitUpsideDown:
        return {{middleX, middleY}, kPi};
      case InterfaceOrientation::LandscapeRight:
        return {{middleX, middleY}, -kPi / 2};
      case InterfaceOrientation::LandscapeLeft:
        return {{middleX, middleY}, kPi / 2};
      default:
        return {{middleX, middleY}, 0};
    }
  }
  switch (orientation) {
    case InterfaceOrientation::PortraitUpsideDown:
      return {{middleX, margin}, kPi};
    case InterfaceOrientation::LandscapeRight:
      // The turn keeps the centre, so the centre is what gets placed, 50 from the side edge. On a
      // 320 by 480 screen a box 100 by 30 gets x = 320 - 50 - 50 = 220 and y = 225, which puts its
      // centre at 270, 240.
      return {{std::floor(screen.width - box.width / 2 - margin), middleY}, -kPi / 2};
    case InterfaceOrientation::LandscapeLeft:
      return {{std::floor(margin - box.width / 2), middleY}, kPi / 2};
    default:
      return {{middleX, screen.height - margin - box.height}, 0};
  }
}

}  // namespace

float vxt_lineHeight(const Font& font) {
  // The sample has tall letters and descenders, so the result is a full line's height.
  return sizeWithFont("Fake line with gjy", font).height;
}

std::shared_ptr<VSHToast> VSHToast::toast() {
  static const std::shared_ptr<VSHToast> shared = View::make<VSHToast>();
  return shared;
}

void VSHToast::showCenteredToast(const std::string& text, double seconds) {
  toast()->showMessage(text, seconds, false, true);
}

void VSHToast::showToastWithSpinner(const std::string& text) {
  toast()->showMessage(text, 0, true, false);
}

void VSHToast::hideToast() {
  toast()->hide();
}

void VSHToast::showTodo() {
  toast()->showToast("TODO: not implemented yet.", kTodoDuration);
}

void VSHToast::setToastHideTimer(std::shared_ptr<Timer> timer) {
  auto& current = hideTimer();
  // Passing the timer already held leaves it running; passing null only clears the slot.
  if (current && current != timer) current->invalidate();
  current = std::move(timer);
}

void VSHToast::didSetUp() {
  View::didSetUp();
  setBackgroundColor(Color::white(0, 0.85f));
  layer().setBorderColor(Color::white(1, 0.3f));
  layer().setBorderWidth(1);
  layer().setCornerRadius(5);

  spinner_ = View::make<ActivityIndicatorView>({}, ActivityIndicatorViewStyle::White);
  spinner_->setHidesWhenStopped(true);
  addSubview(spinner_);

  message_ = View::make<Label>();
  message_->setNumberOfLines(0);
  message_->setLineBreakMode(LineBreakMode::WordWrap);
  message_->setTextAlignment(TextAlignment::Center);
  message_->setFont(Font::boldSystemFont(kFontSize));
  message_->setTextColor(Color::white(2.0f / 3));
  message_->setBackgroundColor(Color::clear());
  addSubview(message_);
}

void VSHToast::showToast(const std::string& message, double seconds) {
  showMessage(message, seconds, false, false);
}

void VSHToast::showMessage(const std::string& text, double seconds, bool showIndicator,
                           bool isCentered) {
  const Size screen = Screen::main()->bounds().size;
  // The turn of the last message has to go first, since the frame set below is meant for an
  // unturned box.
  setTransform(AffineTransform::identity());
  message_->setText(text);

  float spinnerWidth = 0;
  if (showIndicator) {
    const float side = vxt_lineHeight(message_->font());
    spinner_->setFrame({5, 5, side, side});
    spinner_->startAnimating();
    spinnerWidth = side;
  } else {
    spinner_->stopAnimating();
  }

  // The width is the wrapping limit, 240 on a screen 320 wide; sizeToFit then shrinks the label to
  // its text.
  message_->setFrame({0, 0, std::floor(0.75f * screen.width), 0});
  message_->sizeToFit();
  const Size label = message_->bounds().size;
  // A label 100 by 16 with a spinner 16 wide gives a box of 100 + 10 + 16 + 5 = 131 by 26. The
  // label then starts at 16 + 10 = 26 and ends at 126, which leaves 5 on the right.
  const Size box{label.width + 10 + (showIndicator ? spinnerWidth + 5 : 0), label.height + 10};

  // Where windows take the turned bounds the box needs no turn of its own.
  const auto& profile = Screen::main()->profile();
  const auto orientation = profile.features.fixedCoordinateSpace
                               ? InterfaceOrientation::Portrait
                               : Application::shared()->statusBarOrientation();
  const Placement placement = placementFor(screen, box, orientation, isCentered);
  setFrame({placement.origin, box});
  const float labelX =
      showIndicator ? spinnerWidth + 10 : std::floor((box.width - label.width) / 2);
  message_->setFrame({{labelX, std::floor((box.height - label.height) / 2)}, label});

  // An earlier hide leaves the box at alpha 0 and still in its window. Removing and adding it
  // again puts it on top, in whichever window is key now.
  setAlpha(1);
  removeFromSuperview();
  if (placement.rotation != 0) {
    setTransform(AffineTransform::rotation(placement.rotation));
    // Whole points for a sharp box: move it, keeping its size.
    const Rect turned = frame();
    // A turned box can land on fractions: with its left edge at 10.4 the whole rectangle starts at
    // 10, so the centre moves by -0.4.
    const Rect whole = turned.integral();
    setCenter(
        {center().x + whole.minX() - turned.minX(), center().y + whole.minY() - turned.minY()});
  }
  if (const auto window = Application::shared()->keyWindow())
    window->addSubview(shared_from_this());

  if (showIndicator) return;
  std::weak_ptr<VSHToast> weakSelf = std::static_pointer_cast<VSHToast>(shared_from_this());
  setToastHideTimer(Timer::scheduled(seconds, false, [weakSelf](Timer&) {
    if (const auto self = weakSelf.lock()) self->hide();
  }));
}

void VSHToast::hide() {
  // Dropping the timer first keeps it from firing later on a newer message.
  setToastHideTimer(nullptr);
  View::animate(kFadeOutDuration, [this] { setAlpha(0); });
}
