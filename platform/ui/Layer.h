#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayerDelegate.h"
#include "platform/ui/LayerState.h"

namespace platform {

struct LayerRenderCache;

// A rectangle of content in a tree: geometry, appearance, contents or a drawn backing, and the
// animations that move its presentation. Main thread only.
class Layer : public std::enable_shared_from_this<Layer> {
 public:
  static std::shared_ptr<Layer> create();
  Layer();
  virtual ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  Rect bounds() const { return model_.bounds; }
  void setBounds(const Rect& bounds);
  Point position() const { return model_.position; }
  void setPosition(Point position);
  Point anchorPoint() const { return model_.anchorPoint; }
  void setAnchorPoint(Point anchor);
  float zPosition() const { return model_.zPosition; }
  void setZPosition(float z);
  const Transform3D& transform() const { return model_.transform; }
  void setTransform(const Transform3D& transform);
  // The bounding box of the bounds in the superlayer; setting it sets bounds size and position.
  Rect frame() const;
  void setFrame(const Rect& frame);

  float opacity() const { return model_.opacity; }
  void setOpacity(float opacity);
  bool isHidden() const { return model_.hidden; }
  void setHidden(bool hidden);
  bool masksToBounds() const { return model_.masksToBounds; }
  void setMasksToBounds(bool masks);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque);
  const std::optional<Color>& backgroundColor() const { return model_.backgroundColor; }
  void setBackgroundColor(std::optional<Color> color);
  float cornerRadius() const { return model_.cornerRadius; }
  void setCornerRadius(float radius);
  float borderWidth() const { return model_.borderWidth; }
  void setBorderWidth(float width);
  const Color& borderColor() const { return model_.borderColor; }
  void setBorderColor(const Color& color);

  const Color& shadowColor() const { return model_.shadowColor; }
  void setShadowColor(const Color& color);
  Size shadowOffset() const { return model_.shadowOffset; }
  void setShadowOffset(Size offset);
  float shadowRadius() const { return model_.shadowRadius; }
  void setShadowRadius(float radius);
  float shadowOpacity() const { return model_.shadowOpacity; }
  void setShadowOpacity(float opacity);
  const std::optional<Path>& shadowPath() const { return model_.shadowPath; }
  void setShadowPath(std::optional<Path> path);

  const std::shared_ptr<const Image>& contents() const { return model_.contents; }
  void setContents(std::shared_ptr<const Image> contents);
  ContentsGravity contentsGravity() const { return model_.contentsGravity; }
  void setContentsGravity(ContentsGravity gravity);
  float contentsScale() const { return contentsScale_; }
  void setContentsScale(float scale);

  // Stored for callers; the compositor caches every layer whether asked or not.
  bool shouldRasterize() const { return shouldRasterize_; }
  void setShouldRasterize(bool rasterize) { shouldRasterize_ = rasterize; }
  float rasterizationScale() const { return rasterizationScale_; }
  void setRasterizationScale(float scale) { rasterizationScale_ = scale; }

  Layer* superlayer() const { return superlayer_; }
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(const std::shared_ptr<Layer>& layer);
  void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
  void removeFromSuperlayer();
  // Its alpha masks this layer and its sublayers; it lives in this layer's coordinates.
  const std::shared_ptr<Layer>& mask() const { return mask_; }
  void setMask(std::shared_ptr<Layer> mask);

  std::shared_ptr<LayerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<LayerDelegate> delegate) { delegate_ = std::move(delegate); }

  void setNeedsDisplay();
  bool needsDisplay() const { return needsDisplay_; }
  void displayIfNeeded();
  // Redraws the backing bitmap at the contents scale through the delegate or drawInContext.
  void display();
  // What display drew; empty when nothing draws.
  const std::shared_ptr<const Image>& backing() const { return backing_; }

  // Adds a copy; an animation under the same key is replaced and told it did not finish.
  void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key = {});
  std::shared_ptr<const Animation> animationForKey(std::string_view key) const;
  std::vector<std::string> animationKeys() const;
  bool hasAnimations() const { return !animations_.empty(); }
  void removeAnimation(std::string_view key);
  void removeAllAnimations();

  const LayerState& model() const { return model_; }
  LayerState presentation() const { return presentationAt(currentMediaTime()); }
  LayerState presentationAt(double time) const;

  // Maps a point of this layer's bounds to its superlayer under the given property values.
  static AffineTransform affineToSuperlayer(const LayerState& state);
  AffineTransform affineToSuperlayer() const { return affineToSuperlayer(model_); }

  // Draws the layer tree (presentation values) into the context at its CTM.
  void renderInContext(GraphicsContext& context);

  // Bumped by every change of this layer the compositor must show, its list of sublayers
  // included.
  std::uint64_t generation() const { return generation_; }
  LayerRenderCache& renderCache() const;

 protected:
  virtual void drawInContext(GraphicsContext& context);
  virtual bool drawsInContext() const { return false; }
  void changed();

  template <class T>
  void change(std::string_view key, T LayerState::*field, T value) {
    if (model_.*field == value) return;
    const std::shared_ptr<Animation> action = actionFor(key);
    std::optional<AnimationValue> from;
    if (action) from = presentation().value(key);
    model_.*field = std::move(value);
    changed();
    if (action) runAction(*action, key, from);
  }

 private:
  struct Running {
    std::string key;
    std::shared_ptr<Animation> animation;
    TaskHandle start;
    TaskHandle end;
  };

  std::shared_ptr<Animation> actionFor(std::string_view key);
  void runAction(const Animation& action, std::string_view key,
                 const std::optional<AnimationValue>& from);
  void animationEnded(const Animation* animation);
  void stopAnimation(std::vector<Running>::iterator it, bool finished);

  LayerState model_;
  bool opaque_ = false;
  float contentsScale_ = 1;
  bool shouldRasterize_ = false;
  float rasterizationScale_ = 1;
  Layer* superlayer_ = nullptr;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  std::shared_ptr<Layer> mask_;
  std::weak_ptr<LayerDelegate> delegate_;
  bool needsDisplay_ = false;
  std::shared_ptr<const Image> backing_;
  std::vector<Running> animations_;
  std::uint64_t nextAnimationKey_ = 0;
  std::uint64_t generation_ = 1;
  mutable std::shared_ptr<LayerRenderCache> renderCache_;
};

}  // namespace platform
