#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/gfx/Point.h"
#include "platform/ui/KeyPress.h"
#include "platform/ui/PlatformProfile.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/uidriver/SnapshotComparison.h"
#include "platform/uidriver/ViewFinder.h"

namespace platform {

class Compositor;
class TextInput;

// Works a screen's windows the way a user would, without a display: touches go through the
// windows' own hit testing and gesture arbitration while the run loop's clock moves between
// them (tests install a manual clock, so no time passes for real), typing reaches the first
// responder as the keyboard's keys would, and the view trees can be searched, dumped as text
// and rendered to PNG snapshots. Points are in screen space. Main thread only.
class UiDriver {
 public:
  explicit UiDriver(std::shared_ptr<Screen> screen = Screen::main());
  ~UiDriver();
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

  const std::shared_ptr<Screen>& screen() const { return screen_; }

  // Touches, on the topmost window with a view under the first point.
  void tap(Point point);
  // At the centre of a view that is in a window.
  void tap(const View& view);
  // A finger dragged in even steps at 60 per second and lifted without stopping.
  void pan(Point from, Point to, double duration = 0.5);
  // The same drag by a translation, from the centre of the view.
  void pan(const View& view, Point translation, double duration = 0.5);
  // A short, fast drag: 0.1 s.
  void flick(Point from, Point to);
  void longPress(Point point, double duration = 1.0);
  void longPress(const View& view, double duration = 1.0);
  // Lets the run loop run for the time (timers due in it fire).
  void wait(double seconds);

  // The device, as the shared application hears it (its screen is the main screen).
  // Rotating waits until the interface has turned.
  void rotate(InterfaceOrientation orientation);
  void enterBackground();
  void enterForeground();
  void receiveMemoryWarning();

  // Typing into the text input that has the keys (keyTextInput), one key (character) at a time:
  // "\n" is the return key. False when none has them.
  bool typeText(std::string_view text);
  bool deleteBackward(int times = 1);
  // A key as the desktop's keyboard sends it: Return to the text input that has the keys, else
  // (and Escape always) to the responders of the window the keys reach (sendKey). False when
  // nothing took it.
  bool pressKey(Key key);
  std::shared_ptr<View> firstResponder() const;

  // Searches of every visible window, topmost first, depth first.
  std::shared_ptr<View> findByIdentifier(std::string_view accessibilityIdentifier) const;
  std::shared_ptr<View> findByClass(std::string_view className) const;
  std::vector<std::shared_ptr<View>> findAllByClass(std::string_view className) const;
  // A view that shows the text as its own (see ViewFinder::textOf).
  std::shared_ptr<View> findByText(std::string_view text) const;

  // ViewTreeDump of every visible window, lowest first.
  std::string dumpViewTree() const;

  // Renders the screen's windows and compares the frame with a reference PNG.
  std::shared_ptr<const Image> renderFrame();
  SnapshotComparison compareSnapshot(const std::filesystem::path& reference,
                                     SnapshotComparison::Tolerance tolerance = {});

 private:
  struct Target {
    std::shared_ptr<Window> window;
    Point location;  // in the window
  };

  Target targetAt(Point point) const;
  static Point centreOnScreen(const View& view);
  void layOut() const;
  void touch(const Target& target, std::int32_t id, TouchPhase phase);
  // Presses count keys on the text input that has the keys; false when there is none.
  bool pressKeys(int count, const std::function<void(TextInput&)>& press);
  void drag(Point from, Point to, double duration);
  std::vector<std::shared_ptr<Window>> windowsTopFirst() const;
  std::shared_ptr<View> findFirst(const ViewFinder::Predicate& predicate) const;

  std::shared_ptr<Screen> screen_;
  std::unique_ptr<Compositor> compositor_;
  std::int32_t nextTouchId_ = 1;
};

}  // namespace platform
