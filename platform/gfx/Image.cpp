/*
 * Loads images from a bundle, a file or bytes, and draws, samples and encodes them through a cairo
 * surface. Loading goes from a name to a path to bytes, and a failed step yields null. Copies with
 * another scale or with caps are new Image objects around the same native bitmap, so no pixels are
 * duplicated. The drawing methods all end in the drawInRect that takes a context, which chooses
 * between nine-slice and plain painting.
 */
#include "platform/gfx/Image.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "internal/GraphicsContextNative.h"
#include "internal/ImageCodec.h"
#include "internal/ImageNative.h"
#include "internal/NineSlice.h"
#include "internal/PaintBitmap.h"
#include "platform/core/Assert.h"
#include "platform/core/Bundle.h"
#include "platform/gfx/GraphicsContextStack.h"

namespace platform {

namespace {

float scaleFromFileName(const std::filesystem::path& path) {
  const std::string stem = path.stem().string();
  if (stem.ends_with("@3x")) return 3;
  if (stem.ends_with("@2x")) return 2;
  return 1;
}

std::shared_ptr<const Image> namedAtScreenScale(const Bundle& bundle, const std::string& base,
                                                const std::string& type, float screenScale) {
  // The cast truncates: a scale of 2.5 starts at "@2x", and a scale of 1 skips the loop. A variant
  // that exists but does not load falls through to the next lower one.
  for (int n = static_cast<int>(screenScale); n >= 2; --n) {
    if (const auto path = bundle.pathForResource(base + "@" + std::to_string(n) + "x", type)) {
      if (auto image = Image::withContentsOfFile(*path)) return image;
    }
  }
  const auto path = bundle.pathForResource(base, type);
  return path ? Image::withContentsOfFile(*path) : nullptr;
}

// Adding half the divisor rounds to the nearest value: component 64 at alpha 128 gives (16320 +
// 64) / 128 = 128. Zero alpha holds no colour and would divide by zero, so it gives 0.
std::uint8_t unpremultiply(std::uint32_t component, std::uint32_t alpha) {
  return static_cast<std::uint8_t>(alpha == 0 ? 0 : (component * 255 + alpha / 2) / alpha);
}

}  // namespace

Image::Image(std::shared_ptr<const Native> native, float scale)
    : native_(std::move(native)), scale_(scale) {}

Image::~Image() = default;

std::shared_ptr<const Image> Image::withContentsOfFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return nullptr;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                        std::istreambuf_iterator<char>()};
  return withData(bytes, scaleFromFileName(path));
}

std::shared_ptr<const Image> Image::withData(std::span<const std::uint8_t> data, float scale) {
  PLATFORM_ASSERT(scale > 0, "An image scale must be positive");
  return makeImage(decodeImage(data), scale);
}

std::shared_ptr<const Image> Image::named(const std::string& name, const Bundle& bundle,
                                          float screenScale, std::string_view deviceModifier) {
  const std::filesystem::path named(name);
  const bool hasType = named.has_extension();
  // The parent path is put back because stem() drops it: "icons/a.png" gives the base "icons/a".
  // The extension keeps its dot, so the type is then ".png", while the default is "png".
  const std::string base = hasType ? (named.parent_path() / named.stem()).string() : name;
  const std::string type = hasType ? named.extension().string() : "png";
  // A picture drawn for the device wins over a sharper generic one: its layout differs.
  if (!deviceModifier.empty()) {
    if (auto image =
            namedAtScreenScale(bundle, base + std::string(deviceModifier), type, screenScale))
      return image;
  }
  return namedAtScreenScale(bundle, base, type, screenScale);
}

int Image::pixelWidth() const {
  return cairo_image_surface_get_width(native_->surface.get());
}

int Image::pixelHeight() const {
  return cairo_image_surface_get_height(native_->surface.get());
}

Size Image::size() const {
  return {static_cast<float>(pixelWidth()) / scale_, static_cast<float>(pixelHeight()) / scale_};
}

ImageAlphaInfo Image::alphaInfo() const {
  switch (cairo_image_surface_get_format(native_->surface.get())) {
    case CAIRO_FORMAT_RGB24:
      return ImageAlphaInfo::NoneSkipFirst;
    case CAIRO_FORMAT_A8:
      return ImageAlphaInfo::Only;
    default:
      return ImageAlphaInfo::PremultipliedFirst;
  }
}

// Of the values alphaInfo can return, only NoneSkipFirst, from an RGB24 surface, makes this false.
bool Image::hasAlpha() const {
  const ImageAlphaInfo info = alphaInfo();
  return info != ImageAlphaInfo::None && info != ImageAlphaInfo::NoneSkipFirst &&
         info != ImageAlphaInfo::NoneSkipLast;
}

std::shared_ptr<const Image> Image::withScale(float scale) const {
  PLATFORM_ASSERT(scale > 0, "An image scale must be positive");
  return std::make_shared<Image>(native_, scale);
}

std::shared_ptr<const Image> Image::resizable(const EdgeInsets& capInsets,
                                              ImageResizingMode mode) const {
  auto image = std::make_shared<Image>(native_, scale_);
  image->resizable_ = true;
  // Negative insets count as 0.
  image->capInsets_ = {std::max(0.0f, capInsets.top), std::max(0.0f, capInsets.left),
                       std::max(0.0f, capInsets.bottom), std::max(0.0f, capInsets.right)};
  image->resizingMode_ = mode;
  return image;
}

// The far cap is what remains after the near cap and one point: 21 points wide with a left cap of
// 10 gives a right cap of 21 - 10 - 1 = 10. A left cap as wide as the image or wider gives a right
// cap of 0.
std::shared_ptr<const Image> Image::stretchable(int leftCapWidth, int topCapHeight) const {
  const Size points = size();
  EdgeInsets caps;
  if (leftCapWidth > 0) {
    caps.left = static_cast<float>(leftCapWidth);
    caps.right = std::max(0.0f, points.width - caps.left - 1);
  }
  if (topCapHeight > 0) {
    caps.top = static_cast<float>(topCapHeight);
    caps.bottom = std::max(0.0f, points.height - caps.top - 1);
  }
  return resizable(caps, ImageResizingMode::Stretch);
}

void Image::drawInRect(GraphicsContext& context, const Rect& rect, BlendMode mode,
                       float alpha) const {
  if (rect.isEmpty()) return;
  // A rectangle with a negative size covers the same area but must not reach the painting code as
  // a mirrored one.
  const Rect area = rect.standardized();
  auto& native = context.native();
  // Blend mode and alpha are set between save and restore, so the caller's own settings are back
  // in force afterwards.
  context.saveGState();
  context.setBlendMode(mode);
  context.setAlpha(alpha);
  cairo_surface_t* bitmap = native_->surface.get();
  const cairo_filter_t filter = native.filter();
  if (resizable_) {
    // The callback captures local variables by reference, so it must not be kept beyond this call.
    // It paints with the alpha that render passes in, not with the alpha parameter.
    native.render({GraphicsContext::Native::Drawing::Coverage::Area, area,
                   [&](cairo_t* cr, double paintAlpha) {
                     drawNineSlice(cr, bitmap, scale_, capInsets_, resizingMode_, area, filter,
                                   paintAlpha);
                   }});
  } else {
    native.render({GraphicsContext::Native::Drawing::Coverage::Area, area,
                   [&](cairo_t* cr, double paintAlpha) {
                     paintBitmap(cr, bitmap, area, true, filter, paintAlpha);
                   }});
  }
  context.restoreGState();
}

void Image::drawAtPoint(GraphicsContext& context, Point point, BlendMode mode, float alpha) const {
  drawInRect(context, Rect{point, size()}, mode, alpha);
}

void Image::drawInRect(const Rect& rect) const {
  // The shared pointer held here keeps the context alive until drawing is done, even if it is
  // popped meanwhile.
  if (const auto context = GraphicsContextStack::currentContext()) drawInRect(*context, rect);
}

void Image::drawAtPoint(Point point) const {
  if (const auto context = GraphicsContextStack::currentContext()) drawAtPoint(*context, point);
}

Image::Pixel Image::pixelAt(int x, int y) const {
  PLATFORM_ASSERT(x >= 0 && x < pixelWidth() && y >= 0 && y < pixelHeight(),
                  "Pixel outside the image");
  cairo_surface_t* surface = native_->surface.get();
  // Cairo needs a flush before its pixel memory is read directly, or pending drawing could be
  // missing from it.
  cairo_surface_flush(surface);
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  // An A8 surface has one byte per pixel, so x indexes bytes here, but 32-bit words below.
  if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8) {
    return {0, 0, 0, row[x]};
  }
  const std::uint32_t word = reinterpret_cast<const std::uint32_t*>(row)[x];
  // The top byte of an RGB24 word is unused, so alpha is taken as 255, with which unpremultiply
  // returns each component unchanged.
  const std::uint32_t alpha = hasAlpha() ? word >> 24 : 255;
  return {unpremultiply((word >> 16) & 0xff, alpha), unpremultiply((word >> 8) & 0xff, alpha),
          unpremultiply(word & 0xff, alpha), static_cast<std::uint8_t>(alpha)};
}

std::vector<std::uint8_t> Image::pngData() const {
  return encodePng(native_->surface.get());
}

std::vector<std::uint8_t> Image::jpegData(float compressionQuality) const {
  // Clamping first keeps the encoder's quality within 0 to 100; 0.5 becomes 50.
  const float quality = std::clamp(compressionQuality, 0.0f, 1.0f);
  return encodeJpeg(native_->surface.get(), static_cast<int>(std::lround(quality * 100)));
}

}  // namespace platform
