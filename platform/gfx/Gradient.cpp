/*
 * Turns a list of colours into gradient stops, each with a location and RGBA components.
 */
#include "platform/gfx/Gradient.h"

#include "platform/core/Assert.h"

namespace platform {

Gradient::Gradient(const std::vector<Color>& colors, const std::vector<float>& locations) {
  PLATFORM_ASSERT(locations.empty() || locations.size() == colors.size(),
                  "A gradient needs one location per colour");
  stops_.reserve(colors.size());
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const auto rgba = colors[i].rgbaComponents();
    PLATFORM_ASSERT(rgba.has_value(), "A gradient cannot hold a pattern colour");
    float location = 0;
    if (!locations.empty()) {
      location = locations[i];
    } else if (colors.size() > 1) {
      // Three colours get 0, 0.5 and 1. A single colour stays at 0, as this division would be by
      // 0.
      location = static_cast<float>(i) / static_cast<float>(colors.size() - 1);
    }
    stops_.push_back({location, *rgba});
  }
}

}  // namespace platform
