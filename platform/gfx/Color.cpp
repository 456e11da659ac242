/*
 * Makes colours and reads them back, with all three forms sharing the same four floats and image
 * pointer. What c0_, c1_ and c2_ mean depends on form_, so readers test the form before using
 * them.
 */
#include "platform/gfx/Color.h"

#include "platform/core/Assert.h"
#include "platform/core/Format.h"

namespace platform {

Color::Color(Form form, float c0, float c1, float c2, float alpha,
             std::shared_ptr<const Image> image)
    : form_(form), c0_(c0), c1_(c1), c2_(c2), alpha_(alpha), image_(std::move(image)) {}

Color Color::rgba(float red, float green, float blue, float alpha) {
  return {Form::Rgba, red, green, blue, alpha, nullptr};
}

Color Color::white(float white, float alpha) {
  // The unused components are set to 0 because the defaulted comparison looks at them too.
  return {Form::White, white, 0, 0, alpha, nullptr};
}

Color Color::pattern(std::shared_ptr<const Image> image) {
  PLATFORM_ASSERT(image != nullptr, "A pattern colour needs an image");
  return {Form::Pattern, 0, 0, 0, 1, std::move(image)};
}

Color Color::withAlpha(float alpha) const {
  Color copy = *this;
  copy.alpha_ = alpha;
  return copy;
}

std::optional<Color::Rgba> Color::rgbaComponents() const {
  switch (form_) {
    case Form::Rgba:
      return Rgba{c0_, c1_, c2_, alpha_};
    case Form::White:
      // A grey has equal red, green and blue, so white(0.5) becomes 0.5 three times with its alpha
      // unchanged.
      return Rgba{c0_, c0_, c0_, alpha_};
    case Form::Pattern:
      break;
  }
  return std::nullopt;
}

std::optional<Color::WhiteAlpha> Color::whiteComponents() const {
  if (form_ != Form::White) return std::nullopt;
  return WhiteAlpha{c0_, alpha_};
}

std::string Color::description() const {
  switch (form_) {
    case Form::Rgba:
      return format("RGBA(%g, %g, %g, %g)", c0_, c1_, c2_, alpha_);
    case Form::White:
      return format("White(%g, %g)", c0_, alpha_);
    case Form::Pattern:
      break;
  }
  return format("Pattern(%p, %g)", static_cast<const void*>(image_.get()), alpha_);
}

}  // namespace platform
