/*
 * Places, draws and animates an arrowed bubble around a content view. The pointing calls end in
 * showAtPoint, which tries the allowed directions through tryDirection and stores the accepted
 * edge, offset and frame; drawRect and drawSide later read that edge and offset, so placement has
 * to come before drawing. Sizes rest on the images loaded in didSetUp, whose differences give the
 * insets used for placement and drawing alike. The content's size decides the bubble's size, and
 * layoutSubviews puts the content back inside the result. Animating in and out reports to the
 * delegate only once the fade has ended.
 */
#include "ui-toolkit/dialogs/VELPopoverView.h"

#include <algorithm>
#include <cmath>

#include "loom/LMCore.h"
#include "platform/gfx/Path.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/ShapeLayer.h"
#include "ui-toolkit/common/VELAnimationCurves.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/dialogs/VELDialogResources.h"

using namespace platform;

namespace {

// The bounce keeps this length whatever duration the caller passes, which sets the fade alone.
constexpr double kPopoverBounceDuration = 0.6;
// How far the bubble's frame overlaps the point along the arrow.
constexpr float kArrowOverlap = 10;

Size sizeOf(const std::shared_ptr<const Image>& image) {
  return image ? image->size() : Size{};
}

// Keeps the low bound when the range is empty.
float clampLow(float value, float low, float high) {
  // With an area from 5 to 315 and a bubble 320 wide the highest origin is 315 - 320 = -5, below
  // the low bound of 5; the outer max then returns 5. std::clamp is not defined for such a
  // reversed range.
  return std::max(std::min(value, high), low);
}

bool isVertical(std::int32_t side) {
  return side == VELPopoverView::EdgeLeft || side == VELPopoverView::EdgeRight;
}

}  // namespace

// One candidate position, filled by tryDirection. Its contents count only when that returned true,
// since a rejected direction leaves its own frame and edge behind.
struct VELPopoverView::Placement {
  Rect frame;
  std::int32_t edge = EdgeNone;
  float offset = 0;
};

const VELPopoverViewClass& VELPopoverViewClass::shared() {
  static const VELPopoverViewClass instance;
  return instance;
}

std::shared_ptr<VELPopoverView> VELPopoverView::make(const Rect& frame,
                                                     std::shared_ptr<View> contentView) {
  return View::make<VELPopoverView>(frame, std::move(contentView));
}

VELPopoverView::VELPopoverView(std::shared_ptr<View> contentView)
    : contentView_(std::move(contentView)) {}

void VELPopoverView::didSetUp() {
  View::didSetUp();
  setBackgroundColor(Color::clear());
  if (contentView_) {
    contentView_->setAutoresizingMask(AutoresizingNone);
    addSubview(contentView_);
  }
  const VELResources& resources = *VELResources::sharedInstance();
  // EdgeNone is one past the last slot, so it serves as the count here. A slot without an arrow
  // image takes the plain edge image, which makes the difference below 0 for that side.
  for (std::int32_t slot = 0; slot < EdgeNone; ++slot) {
    edgeImages_[slot] = VELDialogResources::dialogPopoverImageForEdge(resources, slot);
    auto arrow = VELDialogResources::dialogPopoverArrowImageForEdge(resources, slot);
    arrowImages_[slot] = arrow ? std::move(arrow) : edgeImages_[slot];
  }
  const auto arrow = [this](std::int32_t slot) { return sizeOf(arrowImages_[slot]); };
  const auto edge = [this](std::int32_t slot) { return sizeOf(edgeImages_[slot]); };
  // How far each arrow image sticks out past the plain side. With an arrow 20 high and an edge 8
  // high the top value is 12, and drawRect starts the bubble's body that far in.
  edgesFromArrows_ = {arrow(EdgeTop).height - edge(EdgeTop).height,
                      arrow(EdgeLeft).width - edge(EdgeLeft).width,
                      arrow(EdgeBottom).height - edge(EdgeBottom).height,
                      arrow(EdgeRight).width - edge(EdgeRight).width};
  // The least distance from each end at which an arrow's centre clears the corner: the strip left
  // for the arrow, the corner and half the arrow. With 12, 10 and an arrow 30 long this is 12 + 10
  // + 15 = 37. tryDirection subtracts both ends to find how far the bubble may slide.
  validArrowOffsets_ = {
      edgesFromArrows_.top + arrow(EdgeTopLeft).height + arrow(EdgeLeft).height / 2,
      edgesFromArrows_.left + arrow(EdgeTopLeft).width + arrow(EdgeTop).width / 2,
      edgesFromArrows_.bottom + arrow(EdgeBottomRight).height + arrow(EdgeRight).height / 2,
      edgesFromArrows_.right + arrow(EdgeBottomRight).width + arrow(EdgeBottom).width / 2};
}

std::uint32_t VELPopoverView::arrowDirection() const {
  switch (arrowEdge_) {
    case EdgeTop:
      return ArrowDirectionUp;
    case EdgeRight:
      return ArrowDirectionRight;
    case EdgeBottom:
      return ArrowDirectionDown;
    case EdgeLeft:
      return ArrowDirectionLeft;
    default:
      return 0;
  }
}

EdgeInsets VELPopoverView::frameInsets() const {
  // The insets count an arrow on all four sides, whichever one has it, so the bubble's size is the
  // same for every direction tried. Taking off 7 lets the content reach that far over the side
  // images.
  return {sizeOf(arrowImages_[EdgeTop]).height - 7, sizeOf(arrowImages_[EdgeLeft]).width - 7,
          sizeOf(arrowImages_[EdgeBottom]).height - 7, sizeOf(arrowImages_[EdgeRight]).width - 7};
}

float VELPopoverView::minimumDistanceFromDeviceEdges() {
  return LMDeviceIsPhone() ? 5 : 7;
}

void VELPopoverView::pointAtView(const View& view, std::uint32_t arrowDirections) {
  pointAtView(view, Size{}, arrowDirections);
}

void VELPopoverView::pointAtView(const View& view, Size offset, std::uint32_t arrowDirections) {
  // The rectangle is turned into the superview's coordinates, the ones showAtPoint and the frame
  // use, so the popover has to be in its superview before this call.
  const Rect rect = view.convertRectToView(view.bounds(), superview().get());
  pointAtRect(rect.offsetBy(offset.width, offset.height), arrowDirections);
}

void VELPopoverView::pointAtRect(const Rect& rect, std::uint32_t arrowDirections) {
  // Each direction goes with the middle of the rectangle's side that the arrow touches: an arrow
  // pointing down meets the top side, with the bubble above. The order here is the order of
  // preference.
  const std::pair<std::uint32_t, Point> tries[] = {
      {ArrowDirectionDown, {rect.midX(), rect.minY()}},
      {ArrowDirectionRight, {rect.minX(), rect.midY()}},
      {ArrowDirectionUp, {rect.midX(), rect.maxY()}},
      {ArrowDirectionLeft, {rect.maxX(), rect.midY()}},
  };
  for (const auto& [direction, point] : tries) {
    if ((arrowDirections & direction) == 0) continue;
    showAtPoint(point, direction);
    if (arrowEdge_ != EdgeNone) return;
  }
  // No arrow: from the centre one could fit again and point into the middle of the rect.
  showAtPoint({std::round(rect.midX()), std::round(rect.midY())}, 0);
}

bool VELPopoverView::tryDirection(std::uint32_t direction, const Rect& area, Point at, Size size,
                                  Placement& placement) const {
  // Half the room left between the two end limits is how far the bubble can move either way from
  // being centred on the point. A width of 200 with limits of 37 at both ends gives (200 - 74) / 2
  // = 63.
  const float slideAcross = (size.width - (validArrowOffsets_.left + validArrowOffsets_.right)) / 2;
  const float slideAlong = (size.height - (validArrowOffsets_.top + validArrowOffsets_.bottom)) / 2;
  const bool horizontalSide = direction == ArrowDirectionDown || direction == ArrowDirectionUp;
  if (horizontalSide) {
    placement.offset = std::floor(size.width / 2);
    const float y =
        direction == ArrowDirectionDown ? at.y - size.height + kArrowOverlap : at.y - kArrowOverlap;
    placement.frame = {at.x - placement.offset + 1, y, size.width, size.height};
    placement.edge = direction == ArrowDirectionDown ? EdgeBottom : EdgeTop;
    // No slide can help in the direction the arrow points, so a bubble that leaves the area there
    // is rejected at once.
    if (direction == ArrowDirectionDown && placement.frame.minY() < area.minY()) return false;
    if (direction == ArrowDirectionUp && placement.frame.maxY() > area.maxY()) return false;
  } else {
    placement.offset = std::floor(size.height / 2);
    const float x =
        direction == ArrowDirectionRight ? at.x - size.width + kArrowOverlap : at.x - kArrowOverlap;
    placement.frame = {x, at.y - placement.offset, size.width, size.height};
    placement.edge = direction == ArrowDirectionRight ? EdgeRight : EdgeLeft;
    if (direction == ArrowDirectionRight && placement.frame.minX() < area.minX()) return false;
    if (direction == ArrowDirectionLeft && placement.frame.maxX() > area.maxX()) return false;
  }
  // Slide along the arrow's side, keeping the arrow on the point.
  const float low =
      horizontalSide ? placement.frame.minX() - area.minX() : placement.frame.minY() - area.minY();
  const float high =
      horizontalSide ? placement.frame.maxX() - area.maxX() : placement.frame.maxY() - area.maxY();
  const float allowance = horizontalSide ? slideAcross : slideAlong;
  float shift = 0;
  // The low end is looked at first: a bubble that sticks out on both sides is lined up with the
  // area's left or top.
  if (low < 0) {
    shift = -low;
  } else if (high > 0) {
    shift = -high;
  }
  if (std::abs(shift) > allowance) return false;
  if (horizontalSide) {
    placement.frame.origin.x += shift;
  } else {
    placement.frame.origin.y += shift;
  }
  // The offset grows when the frame moves right or down because drawSide counts it from the far
  // end. Moving right by 4 takes 100 to 104, which draws the arrow 4 nearer the left, still over
  // the point.
  placement.offset += shift;
  return true;
}

void VELPopoverView::showAtPoint(Point point, std::uint32_t arrowDirections) {
  point_ = point;
  // The arrow may change its edge or offset while the size stays the same, so a redraw is asked
  // for here.
  setNeedsDisplay();
  const auto parent = superview();
  const float margin = minimumDistanceFromDeviceEdges();
  const Rect area = (parent ? parent->bounds() : Rect{}).insetBy(margin, margin);
  const Point at{std::clamp(std::floor(point.x), area.minX(), area.maxX()),
                 std::clamp(std::floor(point.y), area.minY(), area.maxY())};
  const EdgeInsets insets = frameInsets();
  // The content must already have its size. layoutSubviews takes the same insets off again, so
  // showing the popover twice doesn't make it grow.
  const Rect content = contentView_ ? contentView_->frame() : Rect{};
  const Size size{content.width() + insets.left + insets.right,
                  content.height() + insets.top + insets.bottom};

  Placement placement;
  for (const std::uint32_t direction :
       {ArrowDirectionDown, ArrowDirectionRight, ArrowDirectionUp, ArrowDirectionLeft}) {
    if ((arrowDirections & direction) != 0 && tryDirection(direction, area, at, size, placement)) {
      arrowEdge_ = placement.edge;
      arrowOffset_ = placement.offset;
      setFrame(placement.frame);
      return;
    }
  }
  // Without an arrow the point becomes the bubble's top-left corner, moved as needed to stay in
  // the area. arrowOffset_ keeps its old value, which drawSide doesn't read for EdgeNone.
  arrowEdge_ = EdgeNone;
  setFrame({clampLow(point.x, area.minX(), area.maxX() - size.width),
            clampLow(point.y, area.minY(), area.maxY() - size.height), size.width, size.height});
}

void VELPopoverView::layoutSubviews() {
  View::layoutSubviews();
  if (!contentView_) return;
  contentView_->setFrame(bounds().insetBy(frameInsets()));
  // The mask follows the content's current bounds, so it is built anew on each layout. Only the
  // opacity of its fill matters, not the black.
  auto mask = ShapeLayer::create();
  mask->setFrame(contentView_->bounds());
  Path path;
  path.addRoundedRect(contentView_->bounds(), LMMainScreenIsHighResolution() ? 2.5f : 2.0f);
  mask->setPath(std::move(path));
  mask->setFillColor(Color::black());
  contentView_->layer().setMask(std::move(mask));
}

void VELPopoverView::drawRect(const Rect& /*rect*/) {
  const bool highResolution = LMMainScreenIsHighResolution();
  Rect r = bounds().insetBy(edgesFromArrows_);
  // This half point has to match arrowInset, or the arrow and the side it interrupts would not
  // line up.
  if (highResolution) r = r.insetBy(0.5f, 0.5f);
  const float arrowInset = highResolution ? 0.5f : 0;
  const auto draw = [](const std::shared_ptr<const Image>& image, const Rect& frame) {
    if (image && frame.width() > 0 && frame.height() > 0) image->drawInRect(frame);
  };
  const Size topLeft = sizeOf(edgeImages_[EdgeTopLeft]);
  const Size topRight = sizeOf(edgeImages_[EdgeTopRight]);
  const Size bottomRight = sizeOf(edgeImages_[EdgeBottomRight]);
  const Size bottomLeft = sizeOf(edgeImages_[EdgeBottomLeft]);
  draw(edgeImages_[EdgeTopLeft], {r.minX(), r.minY(), topLeft.width, topLeft.height});
  draw(edgeImages_[EdgeTopRight],
       {r.maxX() - topRight.width, r.minY(), topRight.width, topRight.height});
  draw(edgeImages_[EdgeBottomRight], {r.maxX() - bottomRight.width, r.maxY() - bottomRight.height,
                                      bottomRight.width, bottomRight.height});
  draw(edgeImages_[EdgeBottomLeft],
       {r.minX(), r.maxY() - bottomLeft.height, bottomLeft.width, bottomLeft.height});
  for (const std::int32_t side : {EdgeTop, EdgeRight, EdgeBottom, EdgeLeft}) {
    drawSide(side, r, arrowInset);
  }
}

void VELPopoverView::drawSide(std::int32_t side, const Rect& r, float arrowInset) const {
  const bool vertical = isVertical(side);
  const Size leading =
      sizeOf(edgeImages_[vertical ? (side == EdgeLeft ? EdgeTopLeft : EdgeTopRight)
                                  : (side == EdgeTop ? EdgeTopLeft : EdgeBottomLeft)]);
  const Size trailing =
      sizeOf(edgeImages_[vertical ? (side == EdgeLeft ? EdgeBottomLeft : EdgeBottomRight)
                                  : (side == EdgeTop ? EdgeTopRight : EdgeBottomRight)]);
  const float start = vertical ? r.minY() + leading.height : r.minX() + leading.width;
  const float end = vertical ? r.maxY() - trailing.height : r.maxX() - trailing.width;
  const auto& edge = edgeImages_[side];
  const Size thickness = sizeOf(edge);
  // A span of the side's edge image from a to b along the side.
  const auto segment = [&](float a, float b) {
    if (!edge || b <= a) return;
    Rect frame;
    switch (side) {
      case EdgeTop:
        frame = {a, r.minY(), b - a, thickness.height};
        break;
      case EdgeBottom:
        frame = {a, r.maxY() - thickness.height, b - a, thickness.height};
        break;
      case EdgeLeft:
        frame = {r.minX(), a, thickness.width, b - a};
        break;
      default:
        frame = {r.maxX() - thickness.width, a, thickness.width, b - a};
        break;
    }
    edge->drawInRect(frame);
  };
  if (side != arrowEdge_ || !arrowImages_[side]) {
    segment(start, end);
    return;
  }
  const Size arrow = sizeOf(arrowImages_[side]);
  const float length = vertical ? arrow.height : arrow.width;
  const float span = end - start;
  // arrowOffset_ runs from the far end, so q is the plain stretch after the arrow. With a body
  // from 10 to 190, corners of 10 and an arrow 20 long, an offset of 100 gives q = 100 - (10 + 10
  // + 10) = 70 and first = 160 - 20 - 70 = 70; the arrow covers 90 to 110.
  const float q =
      std::floor(arrowOffset_ - ((vertical ? r.minY() : r.minX()) +
                                 (vertical ? leading.height : leading.width) + length / 2));
  const float first = std::max(span - length - q, 0.0f);
  segment(start, start + first);
  const float a = start + first;
  // The arrow image hangs on the outer bounds, not on the body. An arrow 20 high drawn from 0 ends
  // where an edge 8 high starting at 12 ends, so both meet the content alike.
  const Rect outer = bounds().insetBy(arrowInset, arrowInset);
  Point origin;
  switch (side) {
    case EdgeTop:
      origin = {a, outer.minY()};
      break;
    case EdgeBottom:
      origin = {a, outer.maxY() - arrow.height};
      break;
    case EdgeLeft:
      origin = {outer.minX(), a};
      break;
    default:
      origin = {outer.maxX() - arrow.width, a};
      break;
  }
  arrowImages_[side]->drawAtPoint(origin);
  segment(a + length, end);
}

void VELPopoverView::animateInWithDuration(double duration) {
  Layer& popoverLayer = layer();
  const Point c = center();
  const auto bounce = KeyframeAnimation::withKeyPath("transform");
  bounce->setTimingFunction(MediaTimingFunction::named(MediaTimingFunction::Name::Linear));
  bounce->setDuration(kPopoverBounceDuration);
  std::vector<AnimationValue> values;
  // A curve value of 1 gives scale 1 and no offset, the resting transform. A value of 1.1 gives
  // scale 0.9 and, with the centre 50 to the right of the point, an x offset of 2 * -0.1 * 50 =
  // -10.
  for (const double value : VELAnimationCurves::bounceAnimationCurveValues()) {
    const auto s = static_cast<float>(2 - value);
    Transform3D frame = popoverLayer.transform().scaledBy(s, s, 1);
    if (c != point_) {
      // Grows out of the arrow point.
      frame = frame.translatedBy(2 * (s - 1) * (c.x - point_.x), 2 * (s - 1) * (c.y - point_.y), 1);
    }
    values.emplace_back(frame);
  }
  bounce->setValues(std::move(values));
  bounce->setRemovedOnCompletion(true);
  bounce->setFillMode(FillMode::Forwards);
  popoverLayer.addAnimation(bounce);

  const auto fade = std::make_shared<BasicAnimation>("opacity");
  fade->setFromValue(0.0f);
  fade->setToValue(1.0f);
  fade->setTimingFunction(MediaTimingFunction::named(MediaTimingFunction::Name::EaseInEaseOut));
  fade->setDuration(duration);
  // The fade must still be on the layer when it stops, since animationDidStop finds it by its key;
  // that method removes it.
  fade->setRemovedOnCompletion(false);
  fade->setFillMode(FillMode::Forwards);
  // The fade alone has a delegate, so the popover counts as appeared when the fade ends, even if
  // the bounce still runs. shared_from_this needs a popover held by a shared_ptr, as make gives.
  fade->setDelegate(std::make_shared<WeakAnimationDelegate>(
      std::static_pointer_cast<VELPopoverView>(shared_from_this())));
  popoverLayer.addAnimation(fade, kOpacityAnimationKey);

  popoverLayer.setShouldRasterize(true);
  popoverLayer.setRasterizationScale(LMMainScreenScale());
}

void VELPopoverView::animationDidStop(Animation& animation, bool /*finished*/) {
  const auto current = layer().animationForKey(kOpacityAnimationKey);
  // An animation that a later fade has replaced under the key is ignored, so the delegate isn't
  // told of the wrong one.
  if (!current || current.get() != &animation) return;
  // The delegate may drop the last reference to the popover in its callback, and the lines after
  // it still use the layer.
  const auto keepAlive = shared_from_this();
  if (const auto listener = delegate()) listener->popoverViewDidAppear(*this);
  layer().setShouldRasterize(false);
  // The view's own alpha is set before the held fade goes, so that an earlier lower alpha doesn't
  // show through.
  setAlpha(1);
  layer().removeAnimation(kOpacityAnimationKey);
}

void VELPopoverView::animateOutWithDuration(double duration) {
  layer().setShouldRasterize(true);
  layer().setRasterizationScale(LMMainScreenScale());
  // The completion holds no owning reference, so a popover released during the fade is not kept
  // alive by it and its delegate isn't called. The popover isn't taken out of its superview here.
  const std::weak_ptr<View> weakSelf = weak_from_this();
  View::animate(
      duration, 0, ViewAnimationOptionCurveLinear, [this] { setAlpha(0); },
      [weakSelf](bool /*finished*/) {
        const auto self = std::static_pointer_cast<VELPopoverView>(weakSelf.lock());
        if (!self) return;
        self->layer().setShouldRasterize(false);
        if (const auto listener = self->delegate()) listener->popoverViewDidDisappear(*self);
      });
}
