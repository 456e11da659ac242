#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/PlatformProfile.h"
#include "tests/fixtures/DesktopSession.h"

namespace kbtest {

// The phone's screen inside the program's window: centred across the window and at the bottom
// of its content, which a frame of equal width surrounds on the left, right and bottom.
struct DeviceArea {
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 568;

  int x = 0;
  int y = 0;

  static DeviceArea of(const platform::Image& window);
  // The same for a screen of another size (another device, or turned).
  static DeviceArea of(const platform::Image& window, int width, int height);
  // The window's pixel at a point of the device's screen.
  platform::Image::Pixel at(const platform::Image& window, int deviceX, int deviceY) const;
  // How many pixels of a rectangle of the device's screen satisfy the test.
  int count(const platform::Image& window, int left, int top, int right, int bottom,
            const std::function<bool(const platform::Image::Pixel&)>& test) const;
};

// The kestrelbox program's window on the session's display, seen and worked from outside as a
// user does: pictures of its pixels, clicks and keys through xdotool. Real time on purpose:
// the program runs on its own.
class ProgramWindow {
 public:
  using Shows = std::function<bool(const platform::Image&, const DeviceArea&)>;

  // The window titled "Kestrelbox" once it is there; empty when it did not come up in time.
  static std::optional<ProgramWindow> await(const DesktopSession& session, double seconds = 10);

  std::shared_ptr<const platform::Image> capture() const;
  // The first picture within the time that shows what is asked, polled a few times a second;
  // null when none did.
  std::shared_ptr<const platform::Image> awaitPicture(const Shows& shows, double seconds) const;
  // A picture once the window has stopped changing (a caret's blink aside) and shows what is
  // asked: what a user sees when an animation has ended.
  std::shared_ptr<const platform::Image> awaitSettled(const Shows& shows, double seconds) const;
  // The last picture taken, for a failure's message.
  const std::shared_ptr<const platform::Image>& lastPicture() const { return last_; }

  // Clicks a point of the device's screen and pauses a tenth of a second; false when the tool
  // failed.
  bool click(int x, int y) const;
  // Two clicks there, the second the delay after the first.
  bool doubleClick(int x, int y, int delayMilliseconds) const;
  // Types text, or presses keys ("ctrl+a", "BackSpace"), into the window that has the focus.
  bool type(const std::string& text) const;
  bool key(const std::vector<std::string>& keys) const;
  // Clicks, or turns the mouse wheel one notch (down or up; right or left), at a point of the
  // window.
  bool clickWindow(int x, int y) const;
  bool wheel(int x, int y, bool down) const;
  bool wheelSideways(int x, int y, bool right) const;

  // Minimises the window, and restores it, as a window manager does: by unmapping the window
  // and mapping it again (there is none on the test's display).
  bool minimise() const;
  bool restore() const;
  // Gives the window the keys back from another window.
  bool focus() const;
  // Whether, within some seconds, the window is shown (mapped), above the other window of the
  // display (by its id) and has the keys: at the front, as a user sees it.
  bool awaitFrontOf(const std::string& otherId, double seconds) const;
  // The window's X11 class hint, as a desktop reads it: its instance and class names; empty
  // when the window has none.
  std::vector<std::string> windowClass() const;

  // Whether the title bar's menu is open.
  bool menuShown() const;
  // Opens the title bar's menu with the mouse and chooses an item by its label ("Phone", "Pad",
  // "320 × 568", "Rotate Left", ...), then waits for the menu to close; false when it did not
  // open, has no such item or stayed open. The menu offers the sizes of the device shown: the
  // program starts as a phone, and the device chosen here is the one shown from then on.
  bool chooseFromMenu(const std::string& item) const;
  // Opens the title bar's menu with the mouse: the open menu's window, empty when it did not
  // open. Then closing it by its button again waits for it to close; false when it stayed open.
  std::string openMenu() const;
  bool closeMenuByItsButton() const;
  // Whether the menu closed within some seconds (a key or a click elsewhere closes it too).
  bool awaitMenuClosed() const;
  // Clicks where an item of the menu's window lies on the screen, whatever shows there.
  bool clickMenuItem(const std::string& menu, const std::string& item) const;
  // Whether the menu's window lies above the program's window (or the frame a window manager put
  // it in) in the display's stacking order, where the user sees it.
  bool menuAboveTheWindow(const std::string& menu) const;
  // Brings the window to the top of the display's stack from outside, as a window manager
  // raises it (its frame, where there is one).
  bool raiseFromOutside() const;

 private:
  ProgramWindow(const DesktopSession& session, std::string id)
      : session_(&session), id_(std::move(id)) {}
  bool runTool(std::vector<std::string> command) const;
  // The open menu's window; empty when none is shown.
  std::string menuWindow() const;
  bool clickMenuButton(const platform::Image& picture) const;
  // Clicks at a point of the device's screen, the delay apart and after the last.
  bool clickTimes(int x, int y, int times, int delayMilliseconds) const;
  // Where an item of the menu lies in the menu's window; none for an item the menu lacks.
  std::optional<int> menuItemRow(const std::string& item) const;
  // The root's child that holds the window: itself, or a window manager's frame; empty when the
  // tool failed.
  std::string topLevel() const;
  // The root's children from the top of the stack down, mapped or not; none when xwininfo fails.
  std::vector<std::string> rootStackFromTheTop() const;

  const DesktopSession* session_;
  std::string id_;
  mutable platform::UserInterfaceIdiom device_ = platform::UserInterfaceIdiom::Phone;
  mutable std::shared_ptr<const platform::Image> last_;
};

// The app's button blue (a filled button, a blue title), and the near-black of text and the
// device picture.
inline bool isBlue(const platform::Image::Pixel& p) {
  return p.blue > 180 && p.red < 140 && p.blue > p.red + 80;
}
inline bool isDark(const platform::Image::Pixel& p) {
  return p.red < 70 && p.green < 70 && p.blue < 70;
}

}  // namespace kbtest
