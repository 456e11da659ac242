#include "platform/ui/TextInput.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

using WindowList = std::vector<std::shared_ptr<Window>>;

// Whether one of the windows would take a touch on the middle of the view: a dialog's window
// that keeps touches from what lies behind it keeps the keyboard from it too.
bool touchesTakenAbove(const View& view, std::span<const std::shared_ptr<Window>> above) {
  const Rect bounds = view.bounds();
  const Point centre = view.transformToScreen().apply(Point{bounds.midX(), bounds.midY()});
  return std::any_of(above.begin(), above.end(), [&](const auto& window) {
    return window->hitTest(window->transformToScreen().inverted().apply(centre)) != nullptr;
  });
}

// Whether the view lies on the screen on top of its window: in the window, and inside the last
// page presented there, if any (a page over a field keeps the keys from it as from the eye).
bool onTopScreen(const View& view, const Window& window) {
  if (view.window().get() != &window) return false;
  auto top = window.rootViewController();
  if (!top) return true;
  const auto root = top;
  while (auto above = top->presentedViewController()) top = above;
  const auto shown = top->viewIfLoaded();
  return top == root || (shown && view.isDescendantOf(*shown));
}

// Whether keys typed would reach the view, where it is in the window at index of the screen's.
bool reachable(const View& view, const WindowList& windows, std::size_t index) {
  return onTopScreen(view, *windows[index]) && viewTakesInput(view) &&
         !touchesTakenAbove(view, std::span(windows).subspan(index + 1));
}

struct KeyResponder {
  std::shared_ptr<View> view;
  std::size_t window = 0;
};

WindowList::const_iterator keyWindowIn(const WindowList& windows) {
  return std::find_if(windows.begin(), windows.end(),
                      [](const auto& window) { return window->isKeyWindow(); });
}

// The topmost first responder that takes text, in the key window or a window above it.
std::optional<KeyResponder> topTextResponder(const WindowList& windows) {
  const auto key = keyWindowIn(windows);
  for (auto it = windows.end(); it != key;) {
    --it;
    auto responder = (*it)->firstResponder();
    if (std::dynamic_pointer_cast<TextInput>(responder))
      return KeyResponder{std::move(responder), static_cast<std::size_t>(it - windows.begin())};
  }
  return std::nullopt;
}

bool shownAndTouchable(const View& view) {
  return !view.isHidden() && view.alpha() > 0.01f && view.isUserInteractionEnabled();
}

// The inputs under view that could take the keys, in the tree's order.
void collectTextInputs(const std::shared_ptr<View>& view,
                       std::vector<std::shared_ptr<View>>& into) {
  if (!shownAndTouchable(*view)) return;
  if (std::dynamic_pointer_cast<TextInput>(view) && view->canBecomeFirstResponder())
    into.push_back(view);
  for (const auto& subview : view->subviews()) collectTextInputs(subview, into);
}

// The inputs of the window at index that keys typed would reach, in the tree's order; keep is
// counted in whether or not it is reachable.
std::vector<std::shared_ptr<View>> reachableTextInputs(const WindowList& windows, std::size_t index,
                                                       const std::shared_ptr<View>& keep = {}) {
  std::vector<std::shared_ptr<View>> inputs;
  collectTextInputs(windows[index], inputs);
  std::erase_if(inputs, [&](const auto& input) {
    return input != keep && !reachable(*input, windows, index);
  });
  return inputs;
}

// With no input taking the keys, they go to the first input (the last backwards) of the topmost
// window, from the key window up, that has one the keys would reach.
bool moveKeysToEndTextInput(const WindowList& windows, bool forwards) {
  const auto key = keyWindowIn(windows);
  if (key == windows.end()) return false;
  const auto first = static_cast<std::size_t>(key - windows.begin());
  for (std::size_t index = windows.size(); index-- > first;) {
    const auto inputs = reachableTextInputs(windows, index);
    if (!inputs.empty()) return (forwards ? inputs.front() : inputs.back())->becomeFirstResponder();
  }
  return false;
}

}  // namespace

void TextInput::insertPastedText(std::string_view text) {
  if (text != "\n") insertText(text);
}

std::int32_t TextInput::caretIndexAfter(TextLineMovement movement, std::int32_t /*index*/) const {
  const bool backwards =
      movement == TextLineMovement::Up || movement == TextLineMovement::LineStart;
  return backwards ? 0 : static_cast<std::int32_t>(textUnits().size());
}

std::shared_ptr<TextInput> keyTextInput(const Screen& screen) {
  const auto windows = screen.windows();
  const auto key = topTextResponder(windows);
  if (!key || !reachable(*key->view, windows, key->window)) return nullptr;
  return std::dynamic_pointer_cast<TextInput>(key->view);
}

bool moveKeysToNextTextInput(const Screen& screen, bool forwards) {
  const auto windows = screen.windows();
  const auto key = topTextResponder(windows);
  if (!key || !reachable(*key->view, windows, key->window))
    return moveKeysToEndTextInput(windows, forwards);
  const auto inputs = reachableTextInputs(windows, key->window, key->view);
  const auto at = std::find(inputs.begin(), inputs.end(), key->view);
  if (at == inputs.end() || inputs.size() < 2) return false;
  const auto count = static_cast<std::ptrdiff_t>(inputs.size());
  const auto next = ((at - inputs.begin()) + (forwards ? 1 : count - 1)) % count;
  return inputs[static_cast<std::size_t>(next)]->becomeFirstResponder();
}

}  // namespace platform
