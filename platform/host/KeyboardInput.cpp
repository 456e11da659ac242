#include "platform/host/KeyboardInput.h"

#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

std::shared_ptr<View> firstResponderOf(const Screen& screen) {
  for (const auto& window : screen.windows()) {
    if (window->isKeyWindow()) return window->firstResponder();
  }
  return nullptr;
}

// Calls edit with the first responder as the text input it is, if it is one.
template <class Edit>
bool editFirstResponder(const Screen& screen, const Edit& edit) {
  const auto responder = firstResponderOf(screen);
  if (const auto field = std::dynamic_pointer_cast<TextField>(responder)) {
    edit(*field);
    return true;
  }
  if (const auto textView = std::dynamic_pointer_cast<TextView>(responder)) {
    edit(*textView);
    return true;
  }
  return false;
}

}  // namespace

bool KeyboardInput::insertText(std::string_view text) const {
  if (text.empty()) return false;
  return editFirstResponder(*screen_, [text](auto& input) { input.insertText(text); });
}

bool KeyboardInput::deleteBackward() const {
  return editFirstResponder(*screen_, [](auto& input) { input.deleteBackward(); });
}

}  // namespace platform
