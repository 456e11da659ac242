#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/Size.h"

namespace platform {

class Bundle;

// How the parts of a resizable image between its caps fill a larger rectangle.
enum class ImageResizingMode { Tile = 0, Stretch = 1 };

// How a bitmap stores alpha. The values are the drawing API's numbers.
enum class ImageAlphaInfo {
  None = 0,
  PremultipliedLast = 1,
  PremultipliedFirst = 2,
  Last = 3,
  First = 4,
  NoneSkipLast = 5,
  NoneSkipFirst = 6,
  Only = 7,
};

// An immutable bitmap with a scale (pixels per point), optionally resizable: cap insets (in
// points) that are drawn at their natural size while the parts between them stretch or tile.
// Shared through std::shared_ptr<const Image>; may be handed between threads.
class Image {
 public:
  // Straight (not premultiplied) 8-bit components.
  struct Pixel {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
    bool operator==(const Pixel&) const = default;
  };

  // A PNG or JPEG file; the scale is 2 or 3 when the file name (less its extension) ends in
  // "@2x" or "@3x", else 1. Null when the file is missing or not a readable image.
  static std::shared_ptr<const Image> withContentsOfFile(const std::filesystem::path& path);
  // PNG or JPEG bytes; null when they are not a readable image.
  static std::shared_ptr<const Image> withData(std::span<const std::uint8_t> data, float scale = 1);
  // The image "<name>@<n>x.png" of the bundle for n from the screen scale down to 2, else
  // "<name>.png" (name may carry its own extension instead of ".png"). With a device modifier
  // such as "~pad", the variant drawn for that kind of device ("<name>~pad@<n>x.png", then
  // "<name>~pad.png") comes before them. Null when none loads.
  static std::shared_ptr<const Image> named(const std::string& name, const Bundle& bundle,
                                            float screenScale,
                                            std::string_view deviceModifier = {});

  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int pixelWidth() const;
  int pixelHeight() const;
  float scale() const { return scale_; }
  // In points: pixels / scale.
  Size size() const;
  ImageAlphaInfo alphaInfo() const;
  bool hasAlpha() const;

  bool isResizable() const { return resizable_; }
  EdgeInsets capInsets() const { return capInsets_; }
  ImageResizingMode resizingMode() const { return resizingMode_; }
  int leftCapWidth() const { return static_cast<int>(capInsets_.left); }
  int topCapHeight() const { return static_cast<int>(capInsets_.top); }

  // The same bitmap at another scale (a positive one), neither resizable nor redrawn.
  std::shared_ptr<const Image> withScale(float scale) const;
  // The same bitmap, resizable with these caps.
  std::shared_ptr<const Image> resizable(const EdgeInsets& capInsets,
                                         ImageResizingMode mode = ImageResizingMode::Tile) const;
  // Resizable in stretch mode around the one-point column after the left cap and the row after
  // the top cap; a zero cap stretches the whole image along that axis.
  std::shared_ptr<const Image> stretchable(int leftCapWidth, int topCapHeight) const;

  // Draws upright into rect (first row at the rectangle's minimum y), nine-sliced when the
  // image is resizable, with the given blend mode and alpha in place of the context's.
  void drawInRect(GraphicsContext& context, const Rect& rect, BlendMode mode = BlendMode::Normal,
                  float alpha = 1) const;
  // Upright at the natural size.
  void drawAtPoint(GraphicsContext& context, Point point, BlendMode mode = BlendMode::Normal,
                   float alpha = 1) const;
  // The same into the current context of GraphicsContextStack; nothing without one.
  void drawInRect(const Rect& rect) const;
  void drawAtPoint(Point point) const;

  // The pixel at column x, row y (row 0 is the first row).
  Pixel pixelAt(int x, int y) const;
  // Empty when the image cannot be encoded.
  std::vector<std::uint8_t> pngData() const;
  // A JPEG file at a compression quality from 0 (smallest) to 1 (best); alpha is dropped
  // (transparent parts come out black). Empty when the image cannot be encoded.
  std::vector<std::uint8_t> jpegData(float compressionQuality) const;

  // The library objects behind the image, for platform/gfx, platform/text and platform/ui
  // (internal/ImageNative.h).
  struct Native;
  const Native& native() const { return *native_; }
  Image(std::shared_ptr<const Native> native, float scale);

 private:
  std::shared_ptr<const Native> native_;
  float scale_;
  bool resizable_ = false;
  EdgeInsets capInsets_;
  ImageResizingMode resizingMode_ = ImageResizingMode::Tile;
};

}  // namespace platform
