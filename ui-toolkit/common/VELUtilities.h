#pragma once

#include <memory>

#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"

// Image operations of the toolkit. Main thread only (they draw into the current image context).
class VELUtilities {
 public:
  VELUtilities() = delete;

  // A new image of the same size drawn with the alpha, at the main screen's scale; null for null.
  static std::shared_ptr<const platform::Image> imageByApplyingAlpha(
      float alpha, const std::shared_ptr<const platform::Image>& image);
};

// The image's shape filled with the colour in the blend mode. In multiply mode the colour's
// alpha scales the result's alpha instead. Cap insets carry over; null for null.
std::shared_ptr<const platform::Image> vel_imageWithBlendMode(
    const std::shared_ptr<const platform::Image>& image, platform::BlendMode mode,
    const platform::Color& color);
