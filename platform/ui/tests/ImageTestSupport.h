#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gfx/GraphicsContextStack.h"
#include "platform/gfx/Image.h"

namespace platform::uitest {

// A blank image of that size in points, at scale 2.
inline std::shared_ptr<const Image> blankImage(Size size) {
  GraphicsContextStack::beginImageContext(size, false, 2);
  auto image = GraphicsContextStack::imageFromCurrentImageContext();
  GraphicsContextStack::endImageContext();
  return image;
}

// Expects the image to match the reference snapshot, allowing small per-channel differences
// from rasterisation and font hinting.
inline void expectMatchesSnapshot(const Image& image, const Image& expected,
                                  const std::string& name) {
  ASSERT_EQ(expected.pixelWidth(), image.pixelWidth());
  ASSERT_EQ(expected.pixelHeight(), image.pixelHeight());
  int different = 0;
  for (int y = 0; y < image.pixelHeight(); ++y) {
    for (int x = 0; x < image.pixelWidth(); ++x) {
      const Image::Pixel a = image.pixelAt(x, y);
      const Image::Pixel b = expected.pixelAt(x, y);
      if (std::abs(a.red - b.red) > 8 || std::abs(a.green - b.green) > 8 ||
          std::abs(a.blue - b.blue) > 8 || std::abs(a.alpha - b.alpha) > 8)
        ++different;
    }
  }
  // Up to 0.2 % of the pixels may differ by more than the tolerance (glyph edges).
  EXPECT_LE(different, image.pixelWidth() * image.pixelHeight() / 500) << name;
}

}  // namespace platform::uitest
