/*
 * Runs a tree of views on top of a matching tree of layers: geometry lives in the layer, while the
 * view keeps the subview list, the layout flag and the gesture recognizers. Moving a view goes
 * through insertSubview or removeFromSuperview, which send the will callbacks, change both trees
 * and then send the did callbacks. A size change autoresizes the children and marks layout, which
 * runs from the top down. Property changes made inside an animation block reach actionForLayer,
 * which reads the innermost entry of a shared context stack. setUp has to run first, since
 * geometry, drawing and child placement use the layer.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "internal/LayoutPass.h"
#include "internal/ViewAnimationContext.h"
#include "platform/core/Assert.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/DisplayDamage.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Before a view leaves the window: a first responder inside it resigns, which ends its editing
// as it goes.
void resignFirstResponderLeaving(const View& view, const Window& window) {
  const auto responder = window.firstResponder();
  if (responder && responder->isDescendantOf(view)) responder->resignFirstResponder();
}

// One axis of the flexible-margin algorithm: the change of the superview's extent is shared
// among the flexible parts (leading margin, size, trailing margin) in proportion to their
// current lengths, or equally when those are all zero.
void resizeAxis(float& origin, float& size, float oldExtent, float newExtent, bool flexLeading,
                bool flexSize, bool flexTrailing) {
  const float delta = newExtent - oldExtent;
  const int count = int{flexLeading} + int{flexSize} + int{flexTrailing};
  if (delta == 0 || count == 0) return;
  const float leading = origin;
  // The trailing margin is not stored; it is whatever the extent leaves over, so its share of the
  // change needs no variable of its own.
  const float trailing = oldExtent - origin - size;
  // For origin 20 and size 60 in an extent growing from 100 to 150, with leading margin and size
  // flexible, the total is 80: the origin gains 12.5 and the size 37.5, giving 32.5 and 97.5, and
  // the trailing margin stays 20.
  const float total =
      (flexLeading ? leading : 0) + (flexSize ? size : 0) + (flexTrailing ? trailing : 0);
  float leadingDelta = 0, sizeDelta = 0;
  // Proportions cannot be formed from a zero total, so this branch also avoids a division by zero.
  if (total == 0) {
    const float share = delta / static_cast<float>(count);
    leadingDelta = flexLeading ? share : 0;
    sizeDelta = flexSize ? share : 0;
  } else {
    leadingDelta = flexLeading ? delta * leading / total : 0;
    sizeDelta = flexSize ? delta * size / total : 0;
  }
  origin += leadingDelta;
  size += sizeDelta;
}

// Redraw maps to the same gravity as ScaleToFill; what sets it apart is that resizeSubviews asks
// for a new drawing when the size changes.
ContentsGravity gravityFor(ViewContentMode mode) {
  switch (mode) {
    case ViewContentMode::ScaleToFill:
    case ViewContentMode::Redraw:
      return ContentsGravity::Resize;
    case ViewContentMode::ScaleAspectFit:
      return ContentsGravity::ResizeAspect;
    case ViewContentMode::ScaleAspectFill:
      return ContentsGravity::ResizeAspectFill;
    case ViewContentMode::Center:
      return ContentsGravity::Center;
    case ViewContentMode::Top:
      return ContentsGravity::Top;
    case ViewContentMode::Bottom:
      return ContentsGravity::Bottom;
    case ViewContentMode::Left:
      return ContentsGravity::Left;
    case ViewContentMode::Right:
      return ContentsGravity::Right;
    case ViewContentMode::TopLeft:
      return ContentsGravity::TopLeft;
    case ViewContentMode::TopRight:
      return ContentsGravity::TopRight;
    case ViewContentMode::BottomLeft:
      return ContentsGravity::BottomLeft;
    case ViewContentMode::BottomRight:
      return ContentsGravity::BottomRight;
  }
  return ContentsGravity::Resize;
}

// The curve sits in bits 16 to 19 of the options, where setAnimationCurve writes it; zero and
// unlisted values give ease-in-ease-out.
MediaTimingFunction curveFunction(std::uint32_t options) {
  switch ((options >> 16) & 0xF) {
    case 1:
      return MediaTimingFunction::named(MediaTimingFunction::Name::EaseIn);
    case 2:
      return MediaTimingFunction::named(MediaTimingFunction::Name::EaseOut);
    case 3:
      return MediaTimingFunction::named(MediaTimingFunction::Name::Linear);
    default:
      return MediaTimingFunction::named(MediaTimingFunction::Name::EaseInEaseOut);
  }
}

// The layer keys that an animation block animates; actionForLayer makes no animation for other
// keys.
bool viewAnimates(std::string_view key) {
  static constexpr std::array<std::string_view, 6> keys = {
      "bounds", "position", "transform", "opacity", "backgroundColor", "anchorPoint"};
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

View::~View() = default;

// Needs a view already owned by a shared_ptr, because shared_from_this is called here; it
// therefore cannot run from a constructor.
void View::setUp(const Rect& frame) {
  PLATFORM_ASSERT(!layer_, "a view is set up once");
  layer_ = metadata().makeLayer();
  layer_->setDelegate(std::static_pointer_cast<LayerDelegate>(shared_from_this()));
  layer_->setContentsScale(Screen::main()->scale());
  // The initial frame is a starting state and not a change to animate. The nested transaction
  // keeps the disabled actions from leaking into the caller's settings.
  Transaction::begin();
  Transaction::setDisableActions(true);
  layer_->setFrame(frame);
  Transaction::commit();
  if (metadata().drawsContent()) layer_->setNeedsDisplay();
}

// Depth first, with this view tested before its subviews, so the outermost match on a branch wins
// and duplicates further on are not reached.
std::shared_ptr<View> View::viewWithTag(int32_t tag) {
  if (tag_ == tag) return shared_from_this();
  for (const auto& subview : subviews_)
    if (auto found = subview->viewWithTag(tag)) return found;
  return nullptr;
}

// Fails without a window, since the window holds the first responder. Asking again while already
// first responder succeeds without any further step.
bool View::becomeFirstResponder() {
  const auto window = this->window();
  if (!window || !canBecomeFirstResponder()) return false;
  const auto current = window->firstResponder();
  if (current.get() == this) return true;
  // The current responder gives up its place first; if it refuses, it stays and this view changes
  // nothing.
  if (current && !current->resignFirstResponder()) return false;
  window->setFirstResponder(shared_from_this());
  return true;
}

// True means that the view does not hold the first responder role afterwards, so a view that never
// had it also answers true when it may resign.
bool View::resignFirstResponder() {
  if (!canResignFirstResponder()) return false;
  if (isFirstResponder()) window()->setFirstResponder(nullptr);
  return true;
}

bool View::isFirstResponder() const {
  const auto window = this->window();
  return window && window->firstResponder().get() == this;
}

// A recognizer belongs to one view at a time, so it leaves its old view first. Adding it again to
// the same view moves it to the end of the list instead of listing it twice.
void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (const auto old = recognizer->view()) old->removeGestureRecognizer(*recognizer);
  gestureRecognizers_.push_back(recognizer);
  recognizer->attachToView(shared_from_this());
}

void View::removeGestureRecognizer(const GestureRecognizer& recognizer) {
  std::erase_if(gestureRecognizers_, [&](const auto& each) { return each.get() == &recognizer; });
}

// Climbs to the root and asks it; no view stores its window, so the answer follows the tree as
// soon as superview_ changes.
std::shared_ptr<Window> View::window() const {
  const View* root = this;
  std::shared_ptr<View> parent;
  while ((parent = root->superview())) root = parent.get();
  return root->windowForSubtree();
}

// A root that does not answer otherwise is in no window, so a detached subtree gets null.
std::shared_ptr<Window> View::windowForSubtree() const {
  return nullptr;
}

// A view that has a controller passes events to it first; the superview is next only for views
// without one.
std::shared_ptr<Responder> View::nextResponder() const {
  if (auto controller = viewController_.lock()) return controller;
  return superview();
}

void View::notifyWindowChange(const std::shared_ptr<Window>& from,
                              const std::shared_ptr<Window>& to, bool will) {
  notifyWindowChange(from, to, will, nullptr);
}

// Walks the subtree twice per move: once with will set, while the tree is still the old one, and
// once after the change. mover is the nearest controller above this view within the moved subtree,
// or null at its top.
void View::notifyWindowChange(const std::shared_ptr<Window>& from,
                              const std::shared_ptr<Window>& to, bool will,
                              const ViewController* mover) {
  const auto controller = viewController_.lock();
  // Only entering and leaving a window is an appearance; a move between windows is not.
  const bool appearance = controller && (!from || !to);
  if (will) {
    if (appearance) controller->viewWindowWillChange(to != nullptr, mover);
    willMoveToWindow(to);
  } else {
    // setUp used the main screen's scale; the window entered may be on a screen with another one.
    if (to) layer_->setContentsScale(to->screen()->scale());
    didMoveToWindow();
    if (appearance) controller->viewWindowDidChange(mover);
  }
  // From here down, this controller is the nearest one above the children.
  if (controller) mover = controller.get();
  // The callbacks may add or remove subviews, which would invalidate iterators into the live list,
  // so the loop runs over a copy.
  const std::vector<std::shared_ptr<View>> children = subviews_;
  for (const auto& child : children) child->notifyWindowChange(from, to, will, mover);
}

void View::addSubview(const std::shared_ptr<View>& view) {
  insertSubview(view, subviews_.size());
}

// The index counts positions before the move, and one past the end means the front. A view that
// already has this parent is only reordered, with no move callbacks; any other view goes through
// the full will and did sequence.
void View::insertSubview(const std::shared_ptr<View>& subview, std::size_t index) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // A copy: the argument may be an element of subviews_, which moves when it is erased.
  const std::shared_ptr<View> view = subview;
  PLATFORM_ASSERT(view && view.get() != this && !isDescendantOf(*view),
                  "a view cannot contain itself or an ancestor");
  const std::shared_ptr<View> self = shared_from_this();
  const std::shared_ptr<View> oldParent = view->superview();
  if (oldParent.get() == this) {
    const auto it = std::find(subviews_.begin(), subviews_.end(), view);
    // Erasing the view shifts later siblings down by one. With A, B, C and A moved to index 3, the
    // index becomes 2 and the result is B, C, A.
    if (static_cast<std::size_t>(it - subviews_.begin()) < index) --index;
    subviews_.erase(it);
  } else {
    const std::shared_ptr<Window> oldWindow = view->window();
    const std::shared_ptr<Window> newWindow = window();
    // This comes before the will callbacks, while the view is still in its old window and the
    // responder can be found there.
    if (oldWindow && oldWindow != newWindow) resignFirstResponderLeaving(*view, *oldWindow);
    if (oldParent) oldParent->willRemoveSubview(view);
    view->willMoveToSuperview(self);
    if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow, true);
    if (oldParent) std::erase(oldParent->subviews_, view);
    // Clamped only now, because the callbacks above may have changed the number of subviews.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = self;
    // placeSublayer looks up the following sibling in subviews_, so the view must already be in
    // the list.
    placeSublayer(*view, index);
    if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow, false);
    view->didMoveToSuperview();
    didAddSubview(view);
    // The new parent may impose another layout even when the view's size has not changed.
    view->setNeedsLayout();
    return;
  }
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  placeSublayer(*view, index);
}

// Expects the view to be in subviews_ at index already. The layer order decides what is drawn on
// top, so it has to follow the subview order.
void View::placeSublayer(const View& view, std::size_t index) {
  // Below the layer of the next subview, so that non-view sublayers keep their places.
  if (index + 1 < subviews_.size()) {
    const auto& siblings = layer_->sublayers();
    const auto next = std::find(siblings.begin(), siblings.end(), subviews_[index + 1]->layer_);
    layer_->insertSublayer(view.layer_, static_cast<std::size_t>(next - siblings.begin()));
  } else {
    layer_->addSublayer(view.layer_);
  }
}

// If sibling is not a subview here, the search ends at the list's size and the view goes to the
// front.
void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View& sibling) {
  const auto it = std::find_if(subviews_.begin(), subviews_.end(),
                               [&sibling](const auto& v) { return v.get() == &sibling; });
  insertSubview(view, static_cast<std::size_t>(it - subviews_.begin()));
}

// An unknown sibling gives an index one beyond the size, which insertSubview clamps to the front.
void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View& sibling) {
  const auto it = std::find_if(subviews_.begin(), subviews_.end(),
                               [&sibling](const auto& v) { return v.get() == &sibling; });
  insertSubview(view, static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

// Does nothing for a view that is not a subview here. The full size is passed as index, and
// insertSubview lowers it by one for the slot the view vacates.
void View::bringSubviewToFront(const View& view) {
  const auto it = std::find_if(subviews_.begin(), subviews_.end(),
                               [&view](const auto& v) { return v.get() == &view; });
  if (it != subviews_.end()) insertSubview(*it, subviews_.size());
}

void View::sendSubviewToBack(const View& view) {
  const auto it = std::find_if(subviews_.begin(), subviews_.end(),
                               [&view](const auto& v) { return v.get() == &view; });
  if (it != subviews_.end()) insertSubview(*it, 0);
}

// Mirrors the order in insertSubview: resign, will callbacks, change of both trees, did callbacks.
// Without a superview nothing happens and no callback is sent.
void View::removeFromSuperview() {
  PLATFORM_ASSERT_MAIN_THREAD();
  const std::shared_ptr<View> parent = superview();
  if (!parent) return;
  // The parent's list may hold the last owning reference; this one keeps the view alive through
  // the callbacks that follow the erase.
  const std::shared_ptr<View> self = shared_from_this();
  const std::shared_ptr<Window> oldWindow = window();
  if (oldWindow) resignFirstResponderLeaving(*this, *oldWindow);
  parent->willRemoveSubview(self);
  willMoveToSuperview(nullptr);
  if (oldWindow) notifyWindowChange(oldWindow, nullptr, true);
  std::erase(parent->subviews_, self);
  // Clears the parent link before the did callbacks, so that they see a view without superview or
  // window.
  detach(true);
  if (oldWindow) notifyWindowChange(oldWindow, nullptr, false);
  didMoveToSuperview();
}

void View::detach(bool /*notifySuperview*/) {
  superview_.reset();
  layer_->removeFromSuperlayer();
}

// A view counts as its own descendant, which lets the responder check also catch the leaving view
// itself.
bool View::isDescendantOf(const View& view) const {
  for (const View* v = this; v;) {
    if (v == &view) return true;
    const auto parent = v->superview();
    v = parent.get();
  }
  return false;
}

Rect View::frame() const {
  return layer_->frame();
}

void View::setFrame(const Rect& frame) {
  // Taken before the layer changes, since bounds are read from the layer and the old size is
  // needed for autoresizing.
  const Size oldSize = bounds().size;
  if (layer_->transform().isIdentity()) {
    layer_->setFrame(frame);
  } else {
    // Under a transform the frame is split into position and bounds by hand. For a frame at 10, 20
    // of size 100 by 50 and an anchor of 0.5, 0.5, the position becomes 60, 45; the bounds keep
    // their origin.
    const Rect f = frame.standardized();
    const Point anchor = layer_->anchorPoint();
    layer_->setPosition({f.minX() + anchor.x * f.width(), f.minY() + anchor.y * f.height()});
    layer_->setBounds({bounds().origin, f.size});
  }
  if (bounds().size != oldSize) resizeSubviews(oldSize);
}

// A change of origin alone, as in scrolling, moves the content without autoresizing children or
// marking layout.
void View::setBounds(const Rect& bounds) {
  const Size oldSize = this->bounds().size;
  layer_->setBounds(bounds);
  if (bounds.size != oldSize) resizeSubviews(oldSize);
}

void View::setCenter(Point center) {
  layer_->setPosition(center);
}

void View::setTransform(const AffineTransform& transform) {
  layer_->setTransform(Transform3D::fromAffine(transform));
}

void View::setContentMode(ViewContentMode mode) {
  contentMode_ = mode;
  layer_->setContentsGravity(gravityFor(mode));
}

// Children are autoresized first and layout is only marked, so layoutSubviews runs later and can
// override the frames that the masks produced.
void View::resizeSubviews(Size oldSize) {
  const Size newSize = bounds().size;
  if (autoresizesSubviews_) {
    const std::vector<std::shared_ptr<View>> children = subviews_;
    for (const auto& child : children) child->autoresize(oldSize, newSize);
  }
  if (contentMode_ == ViewContentMode::Redraw) setNeedsDisplay();
  setNeedsLayout();
  didChangeBoundsSize(oldSize);
}

// The two axes are independent. setFrame at the end passes a changed size on to this view's own
// children, so the resize travels down the tree.
void View::autoresize(Size oldSuperSize, Size newSuperSize) {
  const std::uint32_t mask = autoresizingMask_;
  if (mask == AutoresizingNone) return;
  Rect f = frame();
  resizeAxis(f.origin.x, f.size.width, oldSuperSize.width, newSuperSize.width,
             mask & AutoresizingFlexibleLeftMargin, mask & AutoresizingFlexibleWidth,
             mask & AutoresizingFlexibleRightMargin);
  resizeAxis(f.origin.y, f.size.height, oldSuperSize.height, newSuperSize.height,
             mask & AutoresizingFlexibleTopMargin, mask & AutoresizingFlexibleHeight,
             mask & AutoresizingFlexibleBottomMargin);
  setFrame(f);
}

// The flag merges repeated requests into one scheduled pass. DisplayDamage is noted along with it.
void View::setNeedsLayout() {
  if (needsLayout_) return;
  needsLayout_ = true;
  DisplayDamage::note();
  scheduleLayoutPass(shared_from_this());
}

void View::layoutIfNeeded() {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Starts at the outermost ancestor that is waiting for layout, because its layout may still
  // change the frame of this view. Without such an ancestor, only this subtree is laid out.
  std::shared_ptr<View> top = shared_from_this();
  for (auto v = superview(); v; v = v->superview())
    if (v->needsLayout_) top = v;
  top->layoutBelow();
}

// Parents go before children, so a child whose size is changed by its parent's layoutSubviews is
// laid out in the same pass.
void View::layoutBelow() {
  if (needsLayout_) {
    // Cleared before the callbacks, so that a request made during layout sets the flag again and
    // schedules a new pass instead of being lost.
    needsLayout_ = false;
    const auto controller = viewController_.lock();
    if (controller) controller->viewWillLayoutSubviews();
    layoutSubviews();
    if (controller) controller->viewDidLayoutSubviews();
  }
  // Copied after layoutSubviews, so subviews added there are included, while changes made by the
  // children's layout do not disturb the loop.
  const std::vector<std::shared_ptr<View>> children = subviews_;
  for (const auto& child : children) child->layoutBelow();
}

Size View::sizeThatFits(Size /*size*/) const {
  return bounds().size;
}

// Keeps the frame's origin; with the default sizeThatFits the size stays as it is.
void View::sizeToFit() {
  const Size size = sizeThatFits(bounds().size);
  Rect f = frame();
  f.size = size;
  setFrame(f);
}

void View::drawRect(const Rect& /*rect*/) {}

bool View::drawsLayer(const Layer& /*layer*/) const {
  return metadata().drawsContent();
}

void View::drawLayer(Layer& /*layer*/, GraphicsContext& /*context*/) {
  drawRect(bounds());
}

// The point is in this view's own coordinates. Subviews are asked from front to back and the
// deepest hit wins; a hidden, nearly transparent or disabled view also takes its whole subtree out
// of the search.
std::shared_ptr<View> View::hitTest(Point point) {
  if (isHidden() || alpha() < 0.01f || !userInteractionEnabled_) return nullptr;
  // The flag comes from the options of the last animation made for this view, so it matters only
  // while the layer has animations.
  if (layer_->hasAnimations() && !animationAllowsInteraction_) return nullptr;
  // A subview reaching outside these bounds gets no touches there, because this test comes first.
  if (!pointInside(point)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const auto& child = *it;
    const Point local = child->convertPointFromView(point, this);
    if (auto hit = child->hitTest(local)) return hit;
  }
  return shared_from_this();
}

// The far edges are excluded, so a point on the border shared by two adjacent views belongs to one
// of them only.
bool View::pointInside(Point point) const {
  const Rect b = bounds();
  return point.x >= b.minX() && point.x < b.maxX() && point.y >= b.minY() && point.y < b.maxY();
}

// Collects the step to the superlayer at each level, innermost first, until the root is passed.
AffineTransform View::transformToScreen() const {
  AffineTransform transform;
  for (const View* v = this; v;) {
    transform = transform.concatenating(v->layer_->affineToSuperlayer());
    const auto parent = v->superview();
    v = parent.get();
  }
  return transform;
}

namespace {

// A null view stands for the window of from; without a window the identity is used, so the other
// side is then taken to be screen coordinates.
AffineTransform screenTransformOf(const View& from, const View* view) {
  if (view) return view->transformToScreen();
  const auto window = from.window();
  return window ? window->transformToScreen() : AffineTransform{};
}

}  // namespace

// Conversions go through the screen's coordinates, so the two views need no common ancestor other
// than what their own chains provide.
Point View::convertPointToView(Point point, const View* view) const {
  const AffineTransform toScreen = transformToScreen();
  return screenTransformOf(*this, view).inverted().apply(toScreen.apply(point));
}

Point View::convertPointFromView(Point point, const View* view) const {
  const AffineTransform fromScreen = transformToScreen().inverted();
  return fromScreen.apply(screenTransformOf(*this, view).apply(point));
}

// Both steps are joined into one transform before it is applied, so the rectangle is fitted once
// and not once per step.
Rect View::convertRectToView(const Rect& rect, const View* view) const {
  return rect.applying(
      transformToScreen().concatenating(screenTransformOf(*this, view).inverted()));
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
  return rect.applying(
      screenTransformOf(*this, view).concatenating(transformToScreen().inverted()));
}

std::shared_ptr<const Image> View::snapshotImage(bool keepsTransparency) {
  // Pending layout is carried out first, or the picture would show old frames.
  layoutIfNeeded();
  const auto owner = window();
  const float scale = owner ? owner->screen()->scale() : Screen::main()->scale();
  const auto context = GraphicsContext::createBitmap(bounds().size, !keepsTransparency, scale);
  // No bitmap means no picture, so callers have to expect null.
  if (!context) return nullptr;
  layer_->renderInContext(*context);
  return context->makeImage();
}

// Called for a layer property change; builds an animation from the innermost open block. Otherwise
// the result is an optional that holds a null pointer, which is not the same as an empty optional.
std::optional<std::shared_ptr<Animation>> View::actionForLayer(Layer& layer, std::string_view key) {
  auto& contexts = viewAnimationContexts();
  if (contexts.empty() || !viewAnimationsEnabled() || !viewAnimates(key))
    return std::shared_ptr<Animation>();
  const ViewAnimationContext& context = contexts.back();
  auto animation = BasicAnimation::withKeyPath(std::string(key));
  animation->setDuration(context.duration);
  animation->setTimingFunction(curveFunction(context.options));
  if (context.delay > 0) {
    animation->setBeginTime(currentMediaTime() + context.delay);
    // During the delay the starting value is shown; without this fill the new value would appear
    // at once and jump back when the animation begins.
    animation->setFillMode(FillMode::Backwards);
  }
  // Pins the start to the model's value at this moment; with the option set, no start value is
  // given here.
  if (!(context.options & ViewAnimationOptionBeginFromCurrentState))
    animation->setFromValue(layer.model().value(key));
  if (context.options & ViewAnimationOptionRepeat)
    animation->setRepeatCount(std::numeric_limits<float>::infinity());
  animation->setAutoreverses(context.options & ViewAnimationOptionAutoreverse);
  animation->setDelegate(context.completion);
  context.completion->animationStarted();
  animationAllowsInteraction_ = context.options & ViewAnimationOptionAllowUserInteraction;
  return animation;
}

void View::animate(double duration, double delay, std::uint32_t options,
                   const std::function<void()>& animations,
                   std::function<void(bool finished)> completion) {
  PLATFORM_ASSERT_MAIN_THREAD();
  auto tracker = std::make_shared<ViewAnimationCompletion>(std::move(completion));
  // While this entry is on the stack, property changes made by the animations function find it in
  // actionForLayer; a nested call puts its own entry on top and shadows it.
  viewAnimationContexts().push_back({duration, delay, options, tracker});
  if (animations) animations();
  viewAnimationContexts().pop_back();
  // Sealed only after the entry is popped, when no further animation can pick up this tracker from
  // the stack.
  tracker->seal();
}

void View::animate(double duration, const std::function<void()>& animations,
                   std::function<void(bool finished)> completion) {
  animate(duration, 0, 0, animations, std::move(completion));
}

void View::transition(const std::shared_ptr<View>& view, double duration, std::uint32_t options,
                      const std::function<void()>& changes,
                      std::function<void(bool finished)> completion) {
  PLATFORM_ASSERT_MAIN_THREAD();
  constexpr std::uint32_t kTransitionMask = 0xF << 20;
  // Bits 20 to 23 select the kind of transition. Only a cross dissolve is handled here; other
  // kinds, or disabled animations, become a plain animate call.
  if ((options & kTransitionMask) != ViewAnimationOptionTransitionCrossDissolve ||
      !areAnimationsEnabled()) {
    animate(duration, 0, options, changes, std::move(completion));
    return;
  }
  // The old look stays on top as a picture while the view changes below it, then fades out.
  const auto cover = View::make(view->bounds());
  // The picture must be taken before changes runs, or it would already show the new look.
  cover->layer().setContents(view->snapshotImage());
  cover->setUserInteractionEnabled(false);
  if (changes) changes();
  // Adding the cover must not animate its geometry; only the fade below does.
  performWithoutAnimation([&] { view->addSubview(cover); });
  // The transition bits are dropped while curve and other options carry over. The completion holds
  // the cover until it has been removed, and only then calls the caller's completion.
  animate(
      duration, 0, options & ~kTransitionMask, [&] { cover->setAlpha(0); },
      [cover, completion = std::move(completion)](bool finished) {
        cover->removeFromSuperview();
        if (completion) completion(finished);
      });
}

// Opens a block that stays on the stack until commitAnimations, so the two must be paired. It
// starts with 0.2 seconds, no delay and the default curve.
void View::beginAnimations() {
  PLATFORM_ASSERT_MAIN_THREAD();
  viewAnimationContexts().push_back(
      {0.2, 0, 0, std::make_shared<ViewAnimationCompletion>(nullptr)});
}

namespace {

// The setters below change the innermost block and affect only animations made after the call,
// since actionForLayer copies the values when it builds one.
ViewAnimationContext& openContext() {
  PLATFORM_ASSERT(!viewAnimationContexts().empty(), "no animation block is open");
  return viewAnimationContexts().back();
}

}  // namespace

void View::setAnimationDuration(double duration) {
  openContext().duration = duration;
}

void View::setAnimationDelay(double delay) {
  openContext().delay = delay;
}

void View::setAnimationCurve(ViewAnimationCurve curve) {
  std::uint32_t& options = openContext().options;
  // The old curve bits are cleared before the new ones are set. A curve value of 2 becomes
  // 0x20000, which curveFunction reads back as ease-out.
  options = (options & ~(0xFu << 16)) | (static_cast<std::uint32_t>(curve) << 16);
}

void View::setAnimationBeginsFromCurrentState(bool fromCurrentState) {
  std::uint32_t& options = openContext().options;
  options = fromCurrentState ? options | ViewAnimationOptionBeginFromCurrentState
                             : options & ~std::uint32_t{ViewAnimationOptionBeginFromCurrentState};
}

// Belongs before the property changes: animations already made in this block keep reporting to the
// earlier tracker.
void View::setAnimationDidStop(std::function<void(bool finished)> didStop) {
  ViewAnimationContext& context = openContext();
  context.completion = std::make_shared<ViewAnimationCompletion>(std::move(didStop));
}

void View::commitAnimations() {
  // A copy, because popping the stack destroys the entry whose tracker is sealed afterwards.
  ViewAnimationContext context = openContext();
  viewAnimationContexts().pop_back();
  context.completion->seal();
}

bool View::areAnimationsEnabled() {
  return viewAnimationsEnabled();
}

void View::setAnimationsEnabled(bool enabled) {
  viewAnimationsEnabled() = enabled;
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
  // Puts back the earlier value instead of true, so a nested call does not switch animations on
  // again for the outer one.
  const bool was = viewAnimationsEnabled();
  viewAnimationsEnabled() = false;
  changes();
  viewAnimationsEnabled() = was;
}

}  // namespace platform
