#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/Transform3D.h"
#include "platform/ui/AnimationValue.h"

namespace platform {

enum class ContentsGravity {
  Resize,
  ResizeAspect,
  ResizeAspectFill,
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
};

// The values of a layer's properties: the model as set, or the presentation as animations show
// it at a moment. The shape fields are read by shape layers only.
struct LayerState {
  Rect bounds;
  Point position;
  Point anchorPoint{0.5f, 0.5f};
  float zPosition = 0;
  Transform3D transform;
  float opacity = 1;
  bool hidden = false;
  bool masksToBounds = false;
  std::optional<Color> backgroundColor;
  float cornerRadius = 0;
  float borderWidth = 0;
  Color borderColor = Color::black();
  Color shadowColor = Color::black();
  Size shadowOffset{0, -3};
  float shadowRadius = 3;
  float shadowOpacity = 0;
  std::optional<Path> shadowPath;
  std::shared_ptr<const Image> contents;
  ContentsGravity contentsGravity = ContentsGravity::Resize;

  std::optional<Path> path;
  std::optional<Color> fillColor = Color::black();
  std::optional<Color> strokeColor;
  float lineWidth = 1;
  float strokeStart = 0;
  float strokeEnd = 1;

  // A fade transition in flight: the contents shown before it, and how far it has come.
  std::shared_ptr<const Image> transitionFrom;
  float transitionProgress = 1;

  // Animatable properties by key path ("opacity", "position.x", "transform.scale", ...); empty
  // for an unknown or non-animatable key.
  std::optional<AnimationValue> value(std::string_view keyPath) const;
  bool setValue(std::string_view keyPath, const AnimationValue& value);
};

}  // namespace platform
