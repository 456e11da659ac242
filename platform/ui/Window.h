#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "platform/core/RunLoop.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

namespace platform {

class GestureArena;
class ViewController;

class WindowClass : public ViewClass {
 public:
  static const WindowClass& shared();
  std::string_view name() const override { return "Window"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
};

// The root of a view tree on a screen; hidden until made visible. Levels order windows; the key
// window takes keyboard input and untargeted actions.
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
  void setWindowLevel(float level);
  void makeKeyAndVisible();
  bool isKeyWindow() const { return key_; }
  // The key window of the main screen, if any.
  static std::shared_ptr<Window> keyWindow();

  // The controller whose view fills the window; replacing it swaps the views (the old one,
  // with whatever it presents, disappears; the new one appears).
  const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
  void setRootViewController(std::shared_ptr<ViewController> controller);

  // The window's size as the interface stands: its bounds, sides exchanged in landscape where
  // the screen does not turn (older platforms, where the window's content is turned instead).
  Size interfaceSize() const;
  // Centres the view in the window, turned to the interface orientation where the screen does
  // not turn; it fills the window unless given its size as the interface stands.
  void orientToInterface(View& view, std::optional<Size> size = std::nullopt) const;
  // Places the root controller's view and the views presented over it for the orientation,
  // also those that what they present covers (off the window, laid out at once).
  void orientContentToInterface();
  // The offset that moves a view by the distance towards the interface's bottom edge.
  Point interfaceDownwards(float distance) const;

  // The view that gets keyboard input and untargeted actions; only views in this window.
  std::shared_ptr<View> firstResponder() const;
  void setFirstResponder(const std::shared_ptr<View>& view) { firstResponder_ = view; }

  // Touch input at a point in window space, stamped with the run loop's clock: a touch goes to
  // the view hit at its start and to the gesture recognizers of that view and its superviews.
  // One that starts on a view that takes no input (viewTakesInput) is dropped whole; one lifted
  // from a view that no longer takes input ends as cancelled.
  void sendTouch(std::int32_t identifier, TouchPhase phase, Point location);

 protected:
  void didSetUp() override;
  std::shared_ptr<Window> windowForSubtree() const override;

 private:
  bool admitsTouchOn(const View& view) const;
  void beginTouch(std::int32_t identifier, Point location);
  void deliver(const std::shared_ptr<Touch>& touch, TouchPhase phase);

  std::shared_ptr<Screen> screen_;
  std::shared_ptr<ViewController> rootViewController_;
  std::weak_ptr<View> firstResponder_;
  std::map<std::int32_t, std::shared_ptr<Touch>> touches_;
  std::shared_ptr<GestureArena> arena_;
  float windowLevel_ = kLevelNormal;
  bool key_ = false;
};

}  // namespace platform
