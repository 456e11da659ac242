#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace platform {

class Animation;
class GraphicsContext;
class Layer;

class LayerDelegate {
 public:
  virtual ~LayerDelegate() = default;
  // Whether drawLayer draws the layer's contents (then the layer keeps a backing bitmap).
  virtual bool drawsLayer(const Layer& /*layer*/) const { return false; }
  virtual void drawLayer(Layer& /*layer*/, GraphicsContext& /*context*/) {}
  // The action for a change of key: empty = no answer (the layer's default), null = none.
  virtual std::optional<std::shared_ptr<Animation>> actionForLayer(Layer& /*layer*/,
                                                                   std::string_view /*key*/) {
    return std::nullopt;
  }
};

}  // namespace platform
