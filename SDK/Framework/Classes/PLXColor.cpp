/*
 * Converts a colour between float components, "#RRGGBBAA" text and a JSON archive, and hashes it.
 * Numbers from callers and archives pass through the clamping constructor; text is checked by
 * hexValue, and its bytes divided by 255 already lie in range.
 */
#include "SDK/Framework/Classes/PLXColor.h"

#include <algorithm>
#include <cctype>

#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "platform/core/Format.h"

namespace {

constexpr std::size_t kCSSLength = 9;

float clamped(float component) {
  return std::clamp(component, 0.0f, 1.0f);
}

int byteOf(float component) {
  // Adding 0.5 before the cast rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, or 80 in
  // hexadecimal.
  return static_cast<int>(component * 255 + 0.5f);
}

// Integer part first, then the float component, truncated back to 32 bits.
std::uint32_t hashStep(std::uint32_t product, float component) {
  // The sum can reach 2^32, too large for a direct cast from double to 32 bits; going through 64
  // bits makes it wrap to 0 instead.
  return static_cast<std::uint32_t>(
      static_cast<std::uint64_t>(static_cast<double>(product) + component));
}

std::optional<std::uint32_t> hexValue(std::string_view text) {
  if (text.size() != kCSSLength || text.front() != '#') return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text.substr(1)) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int digit = std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    // Eight digits of four bits fill the 32 bits exactly, with red on top: "#FF8000FF" yields 255,
    // 128, 0 and 255.
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace

PLXColor::PLXColor(float red, float green, float blue, float alpha)
    : red_(clamped(red)), green_(clamped(green)), blue_(clamped(blue)), alpha_(clamped(alpha)) {}

// Delegating first sets every component to 0, which is what remains when the text is rejected.
PLXColor::PLXColor(std::string_view CSSString) : PLXColor(0, 0, 0, 0) {
  const auto value = hexValue(CSSString);
  if (!value) return;
  red_ = static_cast<float>(*value >> 24) / 255;
  green_ = static_cast<float>((*value >> 16) & 0xFF) / 255;
  blue_ = static_cast<float>((*value >> 8) & 0xFF) / 255;
  alpha_ = static_cast<float>(*value & 0xFF) / 255;
}

std::string PLXColor::CSSString() const {
  return platform::format("#%02X%02X%02X%02X", byteOf(red_), byteOf(green_), byteOf(blue_),
                          byteOf(alpha_));
}

platform::Json PLXColor::encode() const {
  return {{"red", red_}, {"green", green_}, {"blue", blue_}, {"alpha", alpha_}};
}

std::optional<PLXColor> PLXColor::decode(const platform::Json& archive) {
  if (!archive.is_object()) return std::nullopt;
  const auto component = [&](const char* key) {
    return static_cast<float>(plx_doubleForKey(archive, key));
  };
  return PLXColor(component("red"), component("green"), component("blue"), component("alpha"));
}

std::uint32_t PLXColor::hash() const {
  // 527 is 17 * 31, the seed already multiplied for the first step.
  std::uint32_t hash = hashStep(527, red_);
  hash = hashStep(hash * 31, green_);
  hash = hashStep(hash * 31, blue_);
  return hashStep(hash * 31, alpha_);
}

std::string PLXColor::description() const {
  return platform::format("<%p:%@> %@", static_cast<const void*>(this), "PLXColor", CSSString());
}
