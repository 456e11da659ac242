#pragma once

#include <memory>
#include <vector>

#include "platform/gfx/Rect.h"
#include "platform/ui/PlatformProfile.h"

namespace platform {

class Window;

// The display of the profile, and the windows on it. Its bounds follow the interface
// orientation (the application turns it). Main thread only.
class Screen {
 public:
  explicit Screen(PlatformProfile profile) : profile_(profile), orientation_(profile.orientation) {}

  // The documented shared instance: a phone unless replaced (tests use the fixed profiles).
  static std::shared_ptr<Screen> main();
  static void setMain(std::shared_ptr<Screen> screen);

  const PlatformProfile& profile() const { return profile_; }
  // The portrait size, its sides exchanged in landscape where the screen's coordinates follow
  // the interface.
  Rect bounds() const;
  float scale() const { return profile_.scale; }
  UserInterfaceIdiom idiom() const { return profile_.idiom; }
  InterfaceOrientation orientation() const { return orientation_; }
  void setOrientation(InterfaceOrientation orientation);

  // Visible windows from the lowest level up; equal levels in the order they became visible.
  std::vector<std::shared_ptr<Window>> windows() const;
  // Every live window made on this screen, hidden ones too, in the same order.
  std::vector<std::shared_ptr<Window>> allWindows() const;
  void addWindow(const std::shared_ptr<Window>& window);
  void removeWindow(const Window& window);

 private:
  PlatformProfile profile_;
  InterfaceOrientation orientation_;
  std::vector<std::weak_ptr<Window>> windows_;
};

}  // namespace platform
