#pragma once

// The bitmap behind an Image, for platform/gfx, platform/text and platform/ui.

#include <memory>

#include "platform/gfx/Image.h"
#include "platform/gfx/internal/CairoPtr.h"

namespace platform {

struct Image::Native {
  // An image surface (ARGB32 with premultiplied alpha, or RGB24) that is never drawn into again.
  CairoSurfacePtr surface;
};

// An image of the surface, which the caller must not draw into any more.
inline std::shared_ptr<const Image> makeImage(CairoSurfacePtr surface, float scale) {
  if (!surface) return nullptr;
  auto native = std::make_shared<Image::Native>();
  native->surface = std::move(surface);
  return std::make_shared<const Image>(std::move(native), scale);
}

}  // namespace platform
