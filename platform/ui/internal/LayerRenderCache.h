#pragma once

// What the compositor keeps per layer between frames.

#include <cstdint>
#include <memory>

#include "gfx/internal/CairoPtr.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Rect.h"

namespace platform {

struct LayerRenderCache {
  // The blurred shadow alpha in device pixels, and what it was made from.
  CairoSurfacePtr shadow;
  Rect shadowDeviceRect;
  std::uint64_t shadowKey = 0;
  // The contents last put on screen, where a fade transition starts.
  std::shared_ptr<const Image> lastShownContents;
};

}  // namespace platform
