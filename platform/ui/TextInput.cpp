#include "platform/ui/TextInput.h"

#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {

std::shared_ptr<TextInput> keyTextInput(const Screen& screen) {
  for (const auto& window : screen.windows()) {
    if (window->isKeyWindow())
      return std::dynamic_pointer_cast<TextInput>(window->firstResponder());
  }
  return nullptr;
}

}  // namespace platform
