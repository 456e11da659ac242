#include "platform/ui/Window.h"

namespace platform {

const WindowClass& WindowClass::shared() {
  static const WindowClass metadata;
  return metadata;
}

std::shared_ptr<Window> Window::make(std::shared_ptr<Screen> screen) {
  const Rect frame = screen->bounds();
  auto window = View::make<Window>(frame, std::move(screen));
  window->layer().setContentsScale(window->screen_->scale());
  window->setHidden(true);
  return window;
}

void Window::makeKeyAndVisible() {
  for (const auto& other : screen_->windows()) other->key_ = false;
  key_ = true;
  setHidden(false);
  screen_->addWindow(std::static_pointer_cast<Window>(shared_from_this()));
}

std::shared_ptr<Window> Window::windowForSubtree() const {
  return std::const_pointer_cast<Window>(
      std::static_pointer_cast<const Window>(shared_from_this()));
}

}  // namespace platform
