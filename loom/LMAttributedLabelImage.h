#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Size.h"

// An image that flows with an attributed label's text, before the character at index.
struct LMAttributedLabelImage {
  std::int32_t index = 0;
  std::shared_ptr<const platform::Image> image;
  platform::EdgeInsets margins;
  // 0 top, 1 middle, 2 bottom.
  std::int32_t verticalTextAlignment = 2;
  // Of the font at the insertion point, both positive.
  float fontAscent = 0;
  float fontDescent = 0;

  // The image with its margins.
  platform::Size boxSize() const;
  // The box's extent above and below the baseline for its alignment.
  float ascent() const;
  float descent() const;
};
