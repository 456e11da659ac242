#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/gfx/Size.h"
#include "platform/ui/PlatformProfile.h"

namespace platform {

class Application;

// What the host window's menu offers, the devices and each one's own screen sizes, and the
// device a choice among them gives. A choice starts the app anew on that device, held as the
// user held the device shown. Its Rotate items turn the device shown.
class HostDeviceChoice {
 public:
  // One of a device's screen sizes (portrait) as its menu item shows it.
  struct SizeOption {
    // The target of the menu's size action.
    std::string_view id;
    std::string_view label;
    Size size;
  };

  // The device shown and the orientation the user turned it to.
  HostDeviceChoice(const PlatformProfile& shown, InterfaceOrientation orientation);

  // The sizes a device of the idiom offers, smallest first.
  static std::span<const SizeOption> sizesOf(UserInterfaceIdiom idiom);
  // The id of the size option of that size; empty when there is none.
  static std::string_view sizeId(Size size);
  // The profile at a size its device offers: its own, else the device's default size.
  static PlatformProfile fitted(const PlatformProfile& profile);

  // The device of the idiom, at the size shown where it offers that, else at its default size.
  PlatformProfile device(UserInterfaceIdiom idiom) const;
  // The device shown at the size of the id; none when the device does not offer that size.
  std::optional<PlatformProfile> size(std::string_view id) const;

  // Rotate Left or Right: turns the device a quarter that way from where the interface stands,
  // and on past the orientations the interface would not take now or would show as it is (a
  // half turn shows the same picture), so that each press changes what the window shows.
  // Turns nothing, and answers false, where the interface takes no other orientation (a screen
  // that stands in portrait only).
  static bool rotate(Application& application, bool left);
  // Whether the Rotate items turn anything now (each does when the other does).
  static bool canRotate(const Application& application);

 private:
  static std::optional<InterfaceOrientation> rotation(const Application& application, bool left);

  PlatformProfile shown_;
  InterfaceOrientation orientation_;
};

}  // namespace platform
