#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Rect.h"
#include "platform/text/Font.h"

namespace platform {

// The look the controls share.
Color controlTintColor();
Color controlTrackColor();

// A white disc with a soft shadow and a hairline edge: the thumb of switches and sliders.
void drawControlThumb(GraphicsContext& context, const Rect& rect);
// The opacity of a disabled switch or slider.
inline constexpr float kThumbControlDisabledAlpha = 0.5f;

// One wheel of a picker: the rows around the selected one, nearest first outwards.
struct PickerWheel {
  static constexpr int kRowsEachSide = 3;
  // Titles for the offsets -kRowsEachSide ... +kRowsEachSide; empty where there is no row.
  std::vector<std::optional<std::string>> rows;
  float weight = 1;  // share of the picker's width
};

inline constexpr float kPickerRowHeight = 32;
Font pickerFont();

// Wheels side by side, the selected rows on a band across the middle, the others fading.
void drawPickerWheels(GraphicsContext& context, const Rect& bounds,
                      const std::vector<PickerWheel>& wheels);

}  // namespace platform
