#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gfx/Size.h"

namespace platform {

enum class UserInterfaceIdiom { Phone = 0, Pad = 1 };

// The suffix of the image names drawn for this kind of device, before the scale's
// ("tv_screen~pad@2x.png"); a phone takes the plain names.
constexpr std::string_view imageNameModifier(UserInterfaceIdiom idiom) {
  return idiom == UserInterfaceIdiom::Pad ? "~pad" : "";
}

// How the interface stands on the device; the numbers are the ones the system's code stores.
enum class InterfaceOrientation : std::int32_t {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
};

// Sets of orientations: bit n stands for the orientation numbered n.
enum InterfaceOrientationMask : std::uint32_t {
  InterfaceOrientationMaskPortrait = 1 << 1,
  InterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
  InterfaceOrientationMaskLandscapeLeft = 1 << 3,
  InterfaceOrientationMaskLandscapeRight = 1 << 4,
  InterfaceOrientationMaskLandscape = (1 << 3) | (1 << 4),
  InterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
  InterfaceOrientationMaskAllButUpsideDown = (1 << 1) | (1 << 3) | (1 << 4),
};

constexpr std::uint32_t orientationMask(InterfaceOrientation orientation) {
  return orientation == InterfaceOrientation::Unknown
             ? 0
             : std::uint32_t{1} << static_cast<std::int32_t>(orientation);
}
constexpr bool isLandscape(InterfaceOrientation orientation) {
  return orientation == InterfaceOrientation::LandscapeLeft ||
         orientation == InterfaceOrientation::LandscapeRight;
}

// What the pretended platform version offers; the system's code takes the older branch where a
// flag is off. All on by default.
struct PlatformFeatures {
  // View controllers answer the status-bar questions (hidden, style), and the status bar lies
  // over full-screen views.
  bool controllerBasedStatusBar = true;
  // View controllers have extended-layout edges (else only the full-screen-layout flag).
  bool extendedLayoutEdges = true;
  // The screen's coordinates follow the interface orientation and windows take the turned
  // bounds; else the screen stays portrait and each window's content (the root controller's
  // view and what it presents) is turned inside it.
  bool fixedCoordinateSpace = true;
  // View controllers have a preferred content size (else the popover content size).
  bool preferredContentSize = true;

  bool operator==(const PlatformFeatures&) const = default;
};

// The device a run pretends to be. The screen size is the portrait one.
struct PlatformProfile {
  UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
  Size screenSize{320, 568};
  float scale = 2;
  // The orientation the device starts in.
  InterfaceOrientation orientation = InterfaceOrientation::Portrait;
  PlatformFeatures features;

  static PlatformProfile phone() { return make(UserInterfaceIdiom::Phone, {320, 568}); }
  static PlatformProfile pad() { return make(UserInterfaceIdiom::Pad, {768, 1024}); }

  bool operator==(const PlatformProfile&) const = default;

 private:
  static PlatformProfile make(UserInterfaceIdiom idiom, Size size) {
    PlatformProfile profile;
    profile.idiom = idiom;
    profile.screenSize = size;
    return profile;
  }
};

}  // namespace platform
