#pragma once

namespace platform {

// The vertical metrics of a font at its size, in points.
struct FontMetrics {
  // Above the baseline; positive.
  float ascender = 0;
  // Below the baseline; negative (as the UI platform reports it).
  float descender = 0;
  // Extra space between lines.
  float leading = 0;
  // Distance of the underline's top below the baseline, and its thickness.
  float underlinePosition = 0;
  float underlineThickness = 0;

  // The distance from one baseline to the next: ascender - descender + leading.
  float lineHeight() const { return ascender - descender + leading; }

  bool operator==(const FontMetrics&) const = default;
};

}  // namespace platform
