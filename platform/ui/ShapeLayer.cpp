/*
 * Creates shape layers and passes each setter's value to change with a property name and a pointer
 * to the matching LayerState member, so no setter writes the state itself.
 */
#include "platform/ui/ShapeLayer.h"

namespace platform {

std::shared_ptr<ShapeLayer> ShapeLayer::create() {
  return std::make_shared<ShapeLayer>();
}

void ShapeLayer::setPath(std::optional<Path> path) {
  change("path", &LayerState::path, std::move(path));
}

void ShapeLayer::setFillColor(std::optional<Color> color) {
  change("fillColor", &LayerState::fillColor, std::move(color));
}

void ShapeLayer::setStrokeColor(std::optional<Color> color) {
  change("strokeColor", &LayerState::strokeColor, std::move(color));
}

void ShapeLayer::setLineWidth(float width) {
  change("lineWidth", &LayerState::lineWidth, width);
}

}  // namespace platform
