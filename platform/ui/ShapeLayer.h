#pragma once

#include "platform/ui/Layer.h"

namespace platform {

// A layer that fills and strokes a path in its own coordinates.
class ShapeLayer final : public Layer {
 public:
  static std::shared_ptr<ShapeLayer> create();

  const std::optional<Path>& path() const { return model().path; }
  void setPath(std::optional<Path> path);
  // Empty = no fill; black by default.
  const std::optional<Color>& fillColor() const { return model().fillColor; }
  void setFillColor(std::optional<Color> color);
  // Empty = no stroke, the default.
  const std::optional<Color>& strokeColor() const { return model().strokeColor; }
  void setStrokeColor(std::optional<Color> color);
  float lineWidth() const { return model().lineWidth; }
  void setLineWidth(float width);
};

}  // namespace platform
