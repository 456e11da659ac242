/*
 * Implements a layer whose LayerState setters funnel through change(): it asks actionFor() for an
 * implicit animation, notes the presentation value, writes the model, calls changed() and hands
 * the action to runAction(). Animations leave model_ alone; presentationAt() applies the entries
 * of animations_ to a copy of it. Two run loop tasks per animation report its start and end, and
 * removals go through stopAnimation(). Drawing is separate: setNeedsDisplay() only marks the
 * layer, and display() fills backing_. Ownership runs down through sublayers_, while superlayer_
 * is a raw pointer that insertion, removal and destruction must keep in step.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>

#include "internal/LayerRenderCache.h"
#include "internal/LayerRenderer.h"
#include "platform/core/Assert.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/DisplayDamage.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/Transition.h"

namespace platform {

std::shared_ptr<Layer> Layer::create() {
  return std::make_shared<Layer>();
}

Layer::Layer() = default;

Layer::~Layer() {
  // A window's root layer goes without a change of any superlayer.
  DisplayDamage::note();
  // Sublayers are shared and may outlive this layer, so their raw back pointers are cleared before
  // they can dangle.
  for (const auto& sublayer : sublayers_) sublayer->superlayer_ = nullptr;
}

void Layer::setBounds(const Rect& bounds) {
  // Compared before change() overwrites the old size; a move of the origin alone does not count as
  // a resize.
  const bool resized = bounds.size != model_.bounds.size;
  change("bounds", &LayerState::bounds, bounds);
  if (resized && drawsInContext()) setNeedsDisplay();
}

void Layer::setPosition(Point position) {
  change("position", &LayerState::position, position);
}

void Layer::setAnchorPoint(Point anchor) {
  change("anchorPoint", &LayerState::anchorPoint, anchor);
}

void Layer::setZPosition(float z) {
  change("zPosition", &LayerState::zPosition, z);
}

void Layer::setTransform(const Transform3D& transform) {
  change("transform", &LayerState::transform, transform);
}

Rect Layer::frame() const {
  return model_.bounds.applying(affineToSuperlayer(model_));
}

// Places the anchor point inside the new frame and keeps the bounds origin. With an anchor of
// (0.5, 0.5), a frame at (10, 20) of size 100 x 50 gives position (60, 45). Position and bounds
// each go through change(), so each can animate on its own.
void Layer::setFrame(const Rect& frame) {
  const Rect f = frame.standardized();
  setPosition(
      {f.minX() + model_.anchorPoint.x * f.width(), f.minY() + model_.anchorPoint.y * f.height()});
  setBounds({model_.bounds.origin, f.size});
}

void Layer::setOpacity(float opacity) {
  change("opacity", &LayerState::opacity, opacity);
}

// LayerState has no accessor for this key, so actionFor() returns null and the switch takes effect
// at once, without an implicit animation.
void Layer::setHidden(bool hidden) {
  change("hidden", &LayerState::hidden, hidden);
}

void Layer::setMasksToBounds(bool masks) {
  change("masksToBounds", &LayerState::masksToBounds, masks);
}

// Opacity of the bitmap is not part of LayerState and never animates; it is fixed when display()
// creates the bitmap, hence the redraw.
void Layer::setOpaque(bool opaque) {
  if (opaque_ == opaque) return;
  opaque_ = opaque;
  setNeedsDisplay();
}

void Layer::setBackgroundColor(std::optional<Color> color) {
  change("backgroundColor", &LayerState::backgroundColor, std::move(color));
}

void Layer::setCornerRadius(float radius) {
  change("cornerRadius", &LayerState::cornerRadius, radius);
}

void Layer::setBorderWidth(float width) {
  change("borderWidth", &LayerState::borderWidth, width);
}

void Layer::setBorderColor(const Color& color) {
  change("borderColor", &LayerState::borderColor, color);
}

void Layer::setShadowColor(const Color& color) {
  change("shadowColor", &LayerState::shadowColor, color);
}

void Layer::setShadowOffset(Size offset) {
  change("shadowOffset", &LayerState::shadowOffset, offset);
}

void Layer::setShadowRadius(float radius) {
  change("shadowRadius", &LayerState::shadowRadius, radius);
}

void Layer::setShadowOpacity(float opacity) {
  change("shadowOpacity", &LayerState::shadowOpacity, opacity);
}

void Layer::setShadowPath(std::optional<Path> path) {
  change("shadowPath", &LayerState::shadowPath, std::move(path));
}

void Layer::setContents(std::shared_ptr<const Image> contents) {
  change("contents", &LayerState::contents, std::move(contents));
}

void Layer::setContentsGravity(ContentsGravity gravity) {
  change("contentsGravity", &LayerState::contentsGravity, gravity);
}

void Layer::setContentsScale(float scale) {
  if (contentsScale_ == scale) return;
  contentsScale_ = scale;
  setNeedsDisplay();
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
  insertSublayer(layer, sublayers_.size());
}

// Moves the layer if it already has a superlayer, so it sits in one list at a time. The index
// refers to the list as it is before the call; one past the end means the end.
void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
  PLATFORM_ASSERT(layer && layer.get() != this, "a layer cannot contain itself");
  const std::shared_ptr<Layer> keep = layer;
  if (layer->superlayer_ == this) {
    const auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
    // Erasing an earlier entry shifts the rest down by one. In [A, B, C], moving A to index 2
    // becomes index 1 and yields [B, A, C], still just before C.
    if (static_cast<std::size_t>(it - sublayers_.begin()) < index) --index;
    sublayers_.erase(it);
  } else {
    layer->removeFromSuperlayer();
  }
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
  layer->superlayer_ = this;
  changed();
}

void Layer::removeFromSuperlayer() {
  Layer* parent = superlayer_;
  if (!parent) return;
  // The parent's list may hold the last reference, so this one keeps the layer alive until the
  // function is done.
  const std::shared_ptr<Layer> keep = shared_from_this();
  auto& siblings = parent->sublayers_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
  superlayer_ = nullptr;
  parent->changed();
}

// The mask's superlayer_ is not set here, so a mask with neither superlayer nor delegate changes
// its properties without implicit animations.
void Layer::setMask(std::shared_ptr<Layer> mask) {
  if (mask_ == mask) return;
  mask_ = std::move(mask);
  changed();
}

void Layer::setNeedsDisplay() {
  needsDisplay_ = true;
  changed();
}

void Layer::displayIfNeeded() {
  if (needsDisplay_) display();
}

void Layer::display() {
  // Cleared before drawing, so that a setNeedsDisplay() made by the drawing code stays in force
  // for the next pass.
  needsDisplay_ = false;
  const std::shared_ptr<LayerDelegate> owner = delegate_.lock();
  // The delegate takes precedence over drawInContext(); with neither of them drawing, the old
  // bitmap is dropped.
  const bool delegateDraws = owner && owner->drawsLayer(*this);
  if (!delegateDraws && !drawsInContext()) {
    backing_.reset();
    return;
  }
  const Rect bounds = model_.bounds;
  const auto context = GraphicsContext::createBitmap(bounds.size, opaque_, contentsScale_);
  if (context) {
    // Shifts the bounds origin to the bitmap's corner: with an origin of (10, 20), content drawn
    // at (10, 20) lands at (0, 0).
    context->translateCTM(-bounds.origin.x, -bounds.origin.y);
    GraphicsContextStack::pushContext(context);
    if (delegateDraws)
      owner->drawLayer(*this, *context);
    else
      drawInContext(*context);
    GraphicsContextStack::popContext();
  }
  backing_ = context ? context->makeImage() : nullptr;
  changed();
}

void Layer::drawInContext(GraphicsContext& /*context*/) {}

// Bumps this layer's own generation only, not that of its superlayer, and notes that the display
// needs an update.
void Layer::changed() {
  ++generation_;
  DisplayDamage::note();
}

// Picks the implicit animation for a property change, or null for none. Keys without an accessor
// in LayerState stop at the first test, so the delegate is not asked about them.
std::shared_ptr<Animation> Layer::actionFor(std::string_view key) {
  if (Transaction::disableActions() || !model_.value(key)) return nullptr;
  // A layer outside any tree has never been shown: there is nothing to animate from.
  if (!superlayer_ && delegate_.expired()) return nullptr;
  if (const std::shared_ptr<LayerDelegate> owner = delegate_.lock()) {
    // An engaged answer is final even when it holds null, which suppresses the animation; only an
    // empty optional falls through to the default.
    if (auto answer = owner->actionForLayer(*this, key)) return *answer;
  }
  auto animation = BasicAnimation::withKeyPath(std::string(key));
  animation->setDuration(Transaction::animationDuration());
  return animation;
}

// Starts from the value on screen before the change, so a property changed in mid-animation
// continues from there instead of jumping. A from value set by the action itself wins.
void Layer::runAction(const Animation& action, std::string_view key,
                      const std::optional<AnimationValue>& from) {
  const std::shared_ptr<Animation> animation = action.copy();
  if (auto* basic = dynamic_cast<BasicAnimation*>(animation.get());
      basic && !basic->fromValue() && from) {
    basic->setFromValue(from);
  }
  addAnimation(animation, std::string(key));
}

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLATFORM_ASSERT(animation != nullptr, "no animation");
  const std::shared_ptr<Animation> own = animation->copy();
  const double now = currentMediaTime();
  // A begin time of 0 counts as unset and means now.
  if (own->beginTime() == 0) own->setBeginTime(now);
  if (auto* transition = dynamic_cast<Transition*>(own.get())) {
    // A transition fades from what was last shown; before anything was shown, it takes the model's
    // contents, then the drawn backing.
    const auto& shown = renderCache().lastShownContents;
    transition->setStartContents(shown ? shown : (model_.contents ? model_.contents : backing_));
  }
  // Animations without a key get a fresh numbered name, so they run side by side instead of
  // replacing each other.
  const std::string name = key.empty() ? "animation-" + std::to_string(++nextAnimationKey_) : key;
  if (const auto it = std::find_if(animations_.begin(), animations_.end(),
                                   [&name](const Running& r) { return r.key == name; });
      it != animations_.end()) {
    stopAnimation(it, false);
  }
  // The tasks hold the layer weakly and know the animation only by address, which they compare but
  // do not dereference, so a pending task keeps neither alive.
  const std::weak_ptr<Layer> weak = weak_from_this();
  const Animation* identity = own.get();
  Running running{name, own, {}, {}};
  RunLoop& loop = RunLoop::main();
  running.start = loop.postAfter(std::max(0.0, own->beginTime() - now), [weak, identity] {
    const auto layer = weak.lock();
    if (!layer) return;
    for (const auto& r : layer->animations_)
      if (r.animation.get() == identity && r.animation->delegate())
        r.animation->delegate()->animationDidStart(*r.animation);
  });
  // Delays count from now and are clamped at 0. An animation that begins in 2 s and is active for
  // 0.25 s starts after 2 s and ends after 2.25 s.
  running.end = loop.postAfter(std::max(0.0, own->beginTime() + own->activeDuration() - now),
                               [weak, identity] {
                                 if (const auto layer = weak.lock())
                                   layer->animationEnded(identity);
                               });
  animations_.push_back(std::move(running));
  changed();
}

void Layer::animationEnded(const Animation* animation) {
  const auto it =
      std::find_if(animations_.begin(), animations_.end(),
                   [animation](const Running& r) { return r.animation.get() == animation; });
  // The animation may have been removed or replaced before its end task ran.
  if (it == animations_.end()) return;
  // Otherwise the entry stays in animations_, and presentationAt() goes on applying it after the
  // end.
  if (it->animation->isRemovedOnCompletion()) {
    stopAnimation(it, true);
    return;
  }
  if (const auto delegate = it->animation->delegate())
    delegate->animationDidStop(*it->animation, true);
}

// Erases first and calls the delegate last, because the callback may add or remove animations and
// so invalidate the iterator. The local reference keeps the animation alive for that call.
void Layer::stopAnimation(std::vector<Running>::iterator it, bool finished) {
  const std::shared_ptr<Animation> animation = it->animation;
  animations_.erase(it);
  changed();
  if (const auto delegate = animation->delegate()) delegate->animationDidStop(*animation, finished);
}

std::shared_ptr<const Animation> Layer::animationForKey(std::string_view key) const {
  for (const auto& running : animations_)
    if (running.key == key) return running.animation;
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  keys.reserve(animations_.size());
  for (const auto& running : animations_) keys.push_back(running.key);
  return keys;
}

void Layer::removeAnimation(std::string_view key) {
  const auto it = std::find_if(animations_.begin(), animations_.end(),
                               [key](const Running& r) { return r.key == key; });
  if (it != animations_.end()) stopAnimation(it, false);
}

void Layer::removeAllAnimations() {
  while (!animations_.empty()) stopAnimation(animations_.begin(), false);
}

// Animations apply in the order they were added, each one working on the state left by those
// before it.
LayerState Layer::presentationAt(double time) const {
  LayerState state = model_;
  for (const auto& running : animations_) running.animation->applyAt(time, state);
  return state;
}

// Moves the anchor point to the origin, applies the transform about it, then moves it to the
// position. With bounds 100 x 50 at the origin, a centred anchor, position (200, 100) and no
// transform, the point (0, 0) maps to (150, 75).
AffineTransform Layer::affineToSuperlayer(const LayerState& state) {
  const Rect& bounds = state.bounds;
  const float ax = state.anchorPoint.x * bounds.width();
  const float ay = state.anchorPoint.y * bounds.height();
  return AffineTransform::translation(-bounds.minX() - ax, -bounds.minY() - ay)
      .concatenating(state.transform.affineTransform())
      .concatenating(AffineTransform::translation(state.position.x, state.position.y));
}

void Layer::renderInContext(GraphicsContext& context) {
  renderLayerTreeInContext(*this, context);
}

LayerRenderCache& Layer::renderCache() const {
  if (!renderCache_) renderCache_ = std::make_shared<LayerRenderCache>();
  return *renderCache_;
}

}  // namespace platform
