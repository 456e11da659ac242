#include "loom/LMFirstResponder.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

std::shared_ptr<platform::Responder> loom_currentFirstResponder() {
  // The first responder is where an action without target starts; the key window knows it.
  const auto window = platform::Application::shared()->keyWindow();
  return window ? window->firstResponder() : nullptr;
}
