#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {

class Image;

// A colour in device RGB, in one of three forms: red-green-blue-alpha, white-alpha (grey), or a
// pattern that tiles an image. Components keep the values given (they are not clamped; drawing
// clamps them). Patterns are anchored to the origin of the user space they are drawn in (the
// view's origin when a view draws in its own coordinates), see GraphicsContext.
class Color {
 public:
  enum class Form { Rgba, White, Pattern };

  struct Rgba {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;
    bool operator==(const Rgba&) const = default;
  };
  struct WhiteAlpha {
    float white = 0;
    float alpha = 0;
    bool operator==(const WhiteAlpha&) const = default;
  };

  static Color rgba(float red, float green, float blue, float alpha = 1);
  static Color white(float white, float alpha = 1);
  // The image must not be null.
  static Color pattern(std::shared_ptr<const Image> image);
  static Color black() { return white(0); }
  static Color clear() { return white(0, 0); }

  // Opaque black.
  Color() : Color(white(0)) {}

  Form form() const { return form_; }
  // The same colour with another alpha.
  Color withAlpha(float alpha) const;
  float alpha() const { return alpha_; }
  // The red-green-blue-alpha form of a colour or grey; none for a pattern.
  std::optional<Rgba> rgbaComponents() const;
  // The white-alpha form of a grey; none for other colours.
  std::optional<WhiteAlpha> whiteComponents() const;
  // The tiled image of a pattern; null otherwise.
  const std::shared_ptr<const Image>& patternImage() const { return image_; }

  // Same form, same components, and for patterns the same image object.
  bool operator==(const Color&) const = default;
  std::string description() const;

 private:
  Color(Form form, float c0, float c1, float c2, float alpha, std::shared_ptr<const Image> image);

  Form form_;
  float c0_;
  float c1_;
  float c2_;
  float alpha_;
  std::shared_ptr<const Image> image_;
};

}  // namespace platform
