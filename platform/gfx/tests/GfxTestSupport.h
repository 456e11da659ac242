/*
 * Gives the drawing tests a small vocabulary: build a canvas or an image from listed pixels, draw,
 * then compare single device pixels with named colours. The printers make failed comparisons
 * readable.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <numbers>
#include <ostream>

#include "../internal/GraphicsContextNative.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"

namespace platform {

// GoogleTest finds these printers by argument-dependent lookup, so they must stay in the namespace
// of the printed types. The channels are converted to int to print as numbers, not characters.
inline void PrintTo(const Image::Pixel& p, std::ostream* out) {
  *out << "(" << int{p.red} << ", " << int{p.green} << ", " << int{p.blue} << ", " << int{p.alpha}
       << ")";
}

inline void PrintTo(const Rect& rect, std::ostream* out) {
  *out << rect.description();
}
inline void PrintTo(const Point& point, std::ostream* out) {
  *out << point.description();
}
inline void PrintTo(const Size& size, std::ostream* out) {
  *out << size.description();
}

}  // namespace platform

namespace platform::gfxtest {

inline constexpr float kPi = std::numbers::pi_v<float>;

inline constexpr Image::Pixel kClear{0, 0, 0, 0};
inline constexpr Image::Pixel kRed{255, 0, 0, 255};
inline constexpr Image::Pixel kGreen{0, 255, 0, 255};
inline constexpr Image::Pixel kBlue{0, 0, 255, 255};
inline constexpr Image::Pixel kBlack{0, 0, 0, 255};
inline constexpr Image::Pixel kWhite{255, 255, 255, 255};

// Maps 0 to 255 onto 0 to 1, so 128 becomes about 0.502.
inline Color color(const Image::Pixel& p) {
  return Color::rgba(p.red / 255.0f, p.green / 255.0f, p.blue / 255.0f, p.alpha / 255.0f);
}

// A transparent canvas of width × height points.
inline std::shared_ptr<GraphicsContext> canvas(float width, float height, float scale = 1,
                                               bool opaque = false) {
  auto context = GraphicsContext::createBitmap({width, height}, opaque, scale);
  EXPECT_NE(context, nullptr);
  return context;
}

// The device pixel (x, y) of the context's bitmap, which must still be drawable.
inline Image::Pixel probe(const GraphicsContext& context, int x, int y) {
  // A cairo context keeps its first error and ignores later drawing, so an unchecked failure would
  // look like a merely wrong pixel.
  EXPECT_EQ(cairo_status(context.native().cairo()), CAIRO_STATUS_SUCCESS);
  const auto image = context.makeImage();
  if (!image) {
    ADD_FAILURE() << "The context has no bitmap";
    // The test is already marked as failed; the returned pixel only lets it run on.
    return {};
  }
  return image->pixelAt(x, y);
}

// The tolerance is inclusive and applies to each channel alone, alpha included: 250 against 255
// passes with 5.
inline bool near(const Image::Pixel& a, const Image::Pixel& b, int tolerance) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

// An image whose pixel (x, y) is pixels[y * width + x], at the given scale.
inline std::shared_ptr<const Image> imageOfPixels(int width, int height,
                                                  std::initializer_list<Image::Pixel> pixels,
                                                  float scale = 1) {
  // The size is divided by the scale so that the bitmap gets width × height pixels.
  auto context = GraphicsContext::createBitmap(
      {static_cast<float>(width) / scale, static_cast<float>(height) / scale}, false, scale);
  // Cancels the context's own scale, so that a unit square in the loop is one device pixel. At
  // scale 2, a 2 × 2 image is a canvas of 1 × 1 point, and the square at (1, 1) fills its last
  // pixel.
  context->scaleCTM(1 / scale, 1 / scale);
  int index = 0;
  for (const Image::Pixel& pixel : pixels) {
    context->setFillColor(color(pixel));
    // Index 5 at width 2 is column 1 of row 2. Pixels left out of the list stay transparent.
    context->fillRect({static_cast<float>(index % width), static_cast<float>(index / width), 1, 1});
    ++index;
  }
  return context->makeImage();
}

}  // namespace platform::gfxtest
