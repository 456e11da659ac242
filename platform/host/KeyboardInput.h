#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/Screen.h"

namespace platform {

// Typing on the host's keyboard: committed text, backspace and return go to the first responder
// of the screen's key window when that responder takes text. Main thread only.
class KeyboardInput {
 public:
  explicit KeyboardInput(std::shared_ptr<Screen> screen) : screen_(std::move(screen)) {}

  // Each answers whether a text input took the key.
  bool insertText(std::string_view text) const;
  bool deleteBackward() const;
  bool pressReturn() const { return insertText("\n"); }

 private:
  std::shared_ptr<Screen> screen_;
};

}  // namespace platform
