#pragma once

#include <memory>

#include "platform/gfx/Image.h"

// Something on screen that can be drawn into an image for a feedback report (a view).
class VSHScreenshotSource {
 public:
  virtual ~VSHScreenshotSource() = default;
  // Drawn at the size of its bounds, at scale 1; null when it can't be drawn.
  virtual std::shared_ptr<const platform::Image> createScreenshot() const = 0;
};
