#pragma once

#include "platform/gfx/Size.h"

namespace platform {

enum class UserInterfaceIdiom { Phone = 0, Pad = 1 };

// The device a run pretends to be.
struct PlatformProfile {
  UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
  Size screenSize{320, 568};
  float scale = 2;

  static PlatformProfile phone() { return {UserInterfaceIdiom::Phone, {320, 568}, 2}; }
  static PlatformProfile pad() { return {UserInterfaceIdiom::Pad, {768, 1024}, 2}; }

  bool operator==(const PlatformProfile&) const = default;
};

}  // namespace platform
