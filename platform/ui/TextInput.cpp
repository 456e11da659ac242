#include "platform/ui/TextInput.h"

#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {

std::int32_t TextInput::caretIndexAfter(TextLineMovement movement, std::int32_t /*index*/) const {
  const bool backwards =
      movement == TextLineMovement::Up || movement == TextLineMovement::LineStart;
  return backwards ? 0 : static_cast<std::int32_t>(textUnits().size());
}

std::shared_ptr<TextInput> keyTextInput(const Screen& screen) {
  for (const auto& window : screen.windows()) {
    if (window->isKeyWindow())
      return std::dynamic_pointer_cast<TextInput>(window->firstResponder());
  }
  return nullptr;
}

}  // namespace platform
