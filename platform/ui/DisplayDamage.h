#pragma once

#include <cstdint>

namespace platform {

// Counts the changes the screen may have to show: layer changes (animations and the layer tree
// included), layout requests, windows and the interface orientation, the status bar. A host
// composes a frame after other work only when the count moved since its last frame.
class DisplayDamage {
 public:
  static void note();
  static std::uint64_t count();
};

}  // namespace platform
