#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/gfx/Point.h"
#include "platform/ui/PlatformProfile.h"
#include "platform/ui/Screen.h"

namespace platform {

// A desktop window that shows one device: the status bar over the screen's windows, drawn by the
// compositor into one drawing area that owns keyboard focus, with the mouse as touches, the
// keyboard and input methods as text input, and a menu for the device's idiom, its own screen
// sizes and its rotation, reached with the mouse only (a new device or size keeps the rotation,
// and starts the program anew once its application delegate no longer defers that).
// While it lives, web views show their pages through WebKit over the parts of their frames that
// nothing the app draws covers (a page clicked keeps the keys until it is covered or goes, when
// they come back to the drawing area), the desktop's clipboard is the general pasteboard, the
// keyboard covers nothing of the screen, and minimising the window sends the application to the
// background. Main thread only; GLib's main loop runs the main run loop.
class HostWindow {
 public:
  // Builds the program's windows on the screen and keeps them as long as the returned object
  // lives. Called again, on a new screen, when the device changes.
  using Launch = std::function<std::shared_ptr<void>(const std::shared_ptr<Screen>& screen)>;

  // Opens the display; false when there is none. The application id names the program's windows
  // to the desktop (their X11 class, their Wayland app id): the desktop entry's name, so the
  // desktop matches them with it. Empty leaves them unnamed.
  static bool initializeToolkit(const std::string& applicationId = {});

  // Shows the device of the profile at one of its own sizes (the profile's where the device has
  // it, else the device's default), turned to the profile's orientation.
  HostWindow(const std::string& title, const PlatformProfile& profile, Launch launch);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  const std::shared_ptr<Screen>& screen() const;
  // Changes device: a screen of the profile (fitted as the constructor fits it) becomes the main
  // screen and the program is launched on it anew.
  void setProfile(const PlatformProfile& profile);

  // Called once, when the window first shows the program's screen (not before it was drawn).
  void whenFirstDrawn(std::function<void()> drawn);

  // Runs the main loops until the window is closed.
  void runUntilClosed();
  void close();
  // Brings the window to the front, as the desktop allows: its menu closed, restored from a
  // minimise, raised and given the keys. When the user had turned away, that is their return, as if
  // they had come back to the window themselves.
  void present();

  // The device area as the toolkit draws it (web content included), in device-independent
  // pixels; null when it has not been laid out yet.
  std::shared_ptr<const Image> snapshot() const;
  // The compositor's last frame turned as the display shows it, at the display's scale (the
  // status bar, which the host draws over it, left out).
  std::shared_ptr<const Image> composedFrame() const;
  // How many display frames the window has composed (laid out, checked for damage and drawn
  // where damaged): frames are composed only while something changes.
  std::uint64_t framesComposed() const;
  // Whether the window waits to compose another frame: something it shows is still changing.
  bool framePending() const;
  // Where a screen point shows on the toolkit window's surface, for input that comes from
  // outside the program.
  Point surfacePoint(Point screenPoint) const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace platform
