#include "platform/host/KeyboardInput.h"

#include "platform/ui/TextInput.h"

namespace platform {

bool KeyboardInput::insertText(std::string_view text) const {
  if (text.empty()) return false;
  const auto input = keyTextInput(*screen_);
  if (input) input->insertText(text);
  return input != nullptr;
}

bool KeyboardInput::deleteBackward() const {
  const auto input = keyTextInput(*screen_);
  if (input) input->deleteBackward();
  return input != nullptr;
}

}  // namespace platform
