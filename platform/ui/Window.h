#pragma once

#include <memory>

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace platform {

class WindowClass : public ViewClass {
 public:
  static const WindowClass& shared();
  std::string_view name() const override { return "Window"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
};

// The root of a view tree on a screen; hidden until made visible. Levels order windows.
class Window : public View {
 public:
  static constexpr float kLevelNormal = 0;
  static constexpr float kLevelAlert = 2000;
  static constexpr float kLevelStatusBar = 1000;

  // A window covering the screen.
  static std::shared_ptr<Window> make(std::shared_ptr<Screen> screen = Screen::main());
  explicit Window(std::shared_ptr<Screen> screen) : screen_(std::move(screen)) {}

  const ViewClass& metadata() const override { return WindowClass::shared(); }

  const std::shared_ptr<Screen>& screen() const { return screen_; }
  float windowLevel() const { return windowLevel_; }
  void setWindowLevel(float level) { windowLevel_ = level; }
  void makeKeyAndVisible();
  bool isKeyWindow() const { return key_; }

 protected:
  std::shared_ptr<Window> windowForSubtree() const override;

 private:
  std::shared_ptr<Screen> screen_;
  float windowLevel_ = kLevelNormal;
  bool key_ = false;
};

}  // namespace platform
