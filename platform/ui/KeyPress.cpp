#include "platform/ui/KeyPress.h"

#include <algorithm>

#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Whether the window would take a touch on the middle of the screen.
bool takesTouchOnMiddle(const std::shared_ptr<Window>& window, const Screen& screen) {
  const Rect bounds = screen.bounds();
  const Point middle{bounds.midX(), bounds.midY()};
  return window->hitTest(window->transformToScreen().inverted().apply(middle)) != nullptr;
}

std::shared_ptr<Window> windowKeysReach(const Screen& screen) {
  const auto windows = screen.windows();
  const auto key = std::find_if(windows.begin(), windows.end(),
                                [](const auto& window) { return window->isKeyWindow(); });
  if (key == windows.end()) return nullptr;
  for (auto it = windows.end(); --it != key;) {
    if (takesTouchOnMiddle(*it, screen)) return *it;
  }
  return *key;
}

std::shared_ptr<Responder> chainStart(const std::shared_ptr<Window>& window) {
  if (auto first = window->firstResponder()) return first;
  if (auto top = window->rootViewController()) {
    while (auto above = top->presentedViewController()) top = above;
    return top;
  }
  return window;
}

bool takesInput(const Responder& responder) {
  if (const auto* view = dynamic_cast<const View*>(&responder)) return viewTakesInput(*view);
  if (const auto* controller = dynamic_cast<const ViewController*>(&responder))
    return controller->takesInput();
  return true;
}

// Along the chain from the responder until a KeyResponder takes the key; none where the chain
// starts on a screen that takes no input.
bool sendKeyAlongChain(const std::shared_ptr<Responder>& from, Key key) {
  if (!takesInput(*from)) return false;
  for (auto responder = from; responder; responder = responder->nextResponder()) {
    if (auto* taker = dynamic_cast<KeyResponder*>(responder.get()); taker && taker->pressKey(key))
      return true;
  }
  return false;
}

}  // namespace

bool sendKey(const Screen& screen, Key key) {
  const auto window = windowKeysReach(screen);
  return window && sendKeyAlongChain(chainStart(window), key);
}

}  // namespace platform
