#include "platform/ui/TextInput.h"

#include <algorithm>
#include <span>

#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Whether one of the windows would take a touch on the middle of the view: a dialog's window
// that keeps touches from what lies behind it keeps the keyboard from it too.
bool touchesTakenAbove(const View& view, std::span<const std::shared_ptr<Window>> above) {
  const Rect bounds = view.bounds();
  const Point centre = view.transformToScreen().apply(Point{bounds.midX(), bounds.midY()});
  return std::any_of(above.begin(), above.end(), [&](const auto& window) {
    return window->hitTest(window->transformToScreen().inverted().apply(centre)) != nullptr;
  });
}

}  // namespace

std::int32_t TextInput::caretIndexAfter(TextLineMovement movement, std::int32_t /*index*/) const {
  const bool backwards =
      movement == TextLineMovement::Up || movement == TextLineMovement::LineStart;
  return backwards ? 0 : static_cast<std::int32_t>(textUnits().size());
}

std::shared_ptr<TextInput> keyTextInput(const Screen& screen) {
  const auto windows = screen.windows();
  const auto key = std::find_if(windows.begin(), windows.end(),
                                [](const auto& window) { return window->isKeyWindow(); });
  if (key == windows.end()) return nullptr;
  // A window above the key one (a dialog's, never key) may hold a field of its own: the topmost
  // first responder that takes text has the keys.
  for (auto it = windows.end(); it != key;) {
    --it;
    const auto responder = (*it)->firstResponder();
    auto input = std::dynamic_pointer_cast<TextInput>(responder);
    if (!input) continue;
    if (touchesTakenAbove(*responder, {std::next(it), windows.end()})) return nullptr;
    return input;
  }
  return nullptr;
}

}  // namespace platform
