#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Json.h"

// An RGBA colour, each component in 0.0-1.0, with the text form "#RRGGBBAA".
class PLXColor {
 public:
  // Components outside 0-1 are clamped.
  PLXColor(float red, float green, float blue, float alpha = 1.0f);
  // "#" and eight hexadecimal digits; anything else gives (0, 0, 0, 0).
  explicit PLXColor(std::string_view CSSString);

  static PLXColor blackColor() { return {0, 0, 0}; }
  static PLXColor redColor() { return {1, 0, 0}; }
  static PLXColor greenColor() { return {0, 1, 0}; }
  static PLXColor blueColor() { return {0, 0, 1}; }
  static PLXColor cyanColor() { return {0, 1, 1}; }
  static PLXColor magentaColor() { return {1, 0, 1}; }
  static PLXColor yellowColor() { return {1, 1, 0}; }
  static PLXColor whiteColor() { return {1, 1, 1}; }

  float red() const { return red_; }
  float green() const { return green_; }
  float blue() const { return blue_; }
  float alpha() const { return alpha_; }

  // "#RRGGBBAA", upper-case.
  std::string CSSString() const;

  // Keys "red", "green", "blue", "alpha".
  platform::Json encode() const;
  // None unless the archive is an object; missing components read as 0.
  static std::optional<PLXColor> decode(const platform::Json& archive);

  bool operator==(const PLXColor&) const = default;
  std::uint32_t hash() const;
  std::string description() const;

 private:
  float red_;
  float green_;
  float blue_;
  float alpha_;
};
