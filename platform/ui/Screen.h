#pragma once

#include <memory>
#include <vector>

#include "platform/gfx/Rect.h"
#include "platform/ui/PlatformProfile.h"

namespace platform {

class Window;

// The display of the profile, and the visible windows on it. Main thread only.
class Screen {
 public:
  explicit Screen(PlatformProfile profile) : profile_(profile) {}

  // The documented shared instance: a phone unless replaced (tests use the fixed profiles).
  static std::shared_ptr<Screen> main();
  static void setMain(std::shared_ptr<Screen> screen);

  const PlatformProfile& profile() const { return profile_; }
  Rect bounds() const { return {{0, 0}, profile_.screenSize}; }
  float scale() const { return profile_.scale; }

  // Visible windows from the lowest level up; equal levels in the order they became visible.
  std::vector<std::shared_ptr<Window>> windows() const;
  void addWindow(const std::shared_ptr<Window>& window);
  void removeWindow(const Window& window);

 private:
  PlatformProfile profile_;
  std::vector<std::weak_ptr<Window>> windows_;
};

}  // namespace platform
