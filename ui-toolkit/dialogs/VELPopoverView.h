/*
 * Declares the popover bubble and the class record that names it and says it draws its own
 * content. Edge slots index both image arrays, while the arrow directions are bits that callers
 * combine to say which ways the arrow may point. The pointing methods set the placement state,
 * which drawing and the opening animation then use.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Point.h"
#include "platform/ui/AnimationDelegate.h"
#include "platform/ui/View.h"
#include "ui-toolkit/dialogs/VELPopoverViewDelegate.h"

class VELPopoverViewClass : public platform::ViewClass {
 public:
  static const VELPopoverViewClass& shared();
  std::string_view name() const override { return "VELPopoverView"; }
  const platform::ViewClass* superclass() const override { return &platform::ViewClass::shared(); }
  bool drawsContent() const override { return true; }
};

// A bordered bubble with an arrow around a content view. It places itself in its superview so
// that the arrow points at a point, rectangle or view, trying the allowed directions in a fixed
// order and sliding along the arrow's edge to stay on screen. Main thread only.
class VELPopoverView : public platform::View, public platform::AnimationDelegate {
 public:
  // Edge slots clockwise from the top-left corner.
  enum Edge : std::int32_t {
    EdgeTopLeft = 0,
    EdgeTop,
    EdgeTopRight,
    EdgeRight,
    EdgeBottomRight,
    EdgeBottom,
    EdgeBottomLeft,
    EdgeLeft,
    // With the value 8 this is both the number of image slots and the mark for no arrow, so it
    // must stay last.
    EdgeNone,
  };
  // The platform's popover arrow bits.
  enum ArrowDirection : std::uint32_t {
    ArrowDirectionUp = 1,
    ArrowDirectionDown = 2,
    ArrowDirectionLeft = 4,
    ArrowDirectionRight = 8,
  };
  static constexpr const char* kOpacityAnimationKey = "opacityAnimation";

  static std::shared_ptr<VELPopoverView> make(const platform::Rect& frame,
                                              std::shared_ptr<platform::View> contentView);

  explicit VELPopoverView(std::shared_ptr<platform::View> contentView);

  const platform::ViewClass& metadata() const override { return VELPopoverViewClass::shared(); }

  const std::shared_ptr<platform::View>& contentView() const { return contentView_; }
  const platform::EdgeInsets& insetsForEdgesFromArrows() const { return edgesFromArrows_; }
  const platform::EdgeInsets& insetsForValidArrowOffsets() const { return validArrowOffsets_; }
  platform::Point point() const { return point_; }
  std::int32_t arrowEdge() const { return arrowEdge_; }
  float arrowOffset() const { return arrowOffset_; }
  // 0 without an arrow.
  std::uint32_t arrowDirection() const;
  // Null when none is set or the delegate has gone; the popover doesn't keep it alive.
  std::shared_ptr<VELPopoverViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VELPopoverViewDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  platform::EdgeInsets frameInsets() const;
  static float minimumDistanceFromDeviceEdges();

  void pointAtView(const platform::View& view, std::uint32_t arrowDirections);
  void pointAtView(const platform::View& view, platform::Size offset,
                   std::uint32_t arrowDirections);
  void pointAtRect(const platform::Rect& rect, std::uint32_t arrowDirections);
  // Takes superview coordinates and needs the content sized beforehand. With 0, or when no allowed
  // direction fits, the bubble is shown without an arrow.
  void showAtPoint(platform::Point point, std::uint32_t arrowDirections);

  void animateInWithDuration(double duration);
  // The end of the fade tells the delegate but leaves the popover in its superview.
  void animateOutWithDuration(double duration);
  void animationDidStop(platform::Animation& animation, bool finished) override;

  void layoutSubviews() override;
  void drawRect(const platform::Rect& rect) override;

 protected:
  void didSetUp() override;

 private:
  struct Placement;
  // Writes to placement even when it returns false.
  bool tryDirection(std::uint32_t direction, const platform::Rect& area, platform::Point at,
                    platform::Size size, Placement& placement) const;
  void drawSide(std::int32_t side, const platform::Rect& r, float arrowInset) const;

  // May be null; the bubble is then sized from its insets alone.
  std::shared_ptr<platform::View> contentView_;
  platform::EdgeInsets edgesFromArrows_;
  platform::EdgeInsets validArrowOffsets_;
  // The point as asked for, before it is pulled into the area; animateInWithDuration compares it
  // with the centre.
  platform::Point point_;
  std::array<std::shared_ptr<const platform::Image>, 8> edgeImages_;
  std::array<std::shared_ptr<const platform::Image>, 8> arrowImages_;
  std::int32_t arrowEdge_ = EdgeNone;
  // Counted from the right or bottom end of the arrow's side, and only meaningful while arrowEdge_
  // isn't EdgeNone.
  float arrowOffset_ = 0;
  std::weak_ptr<VELPopoverViewDelegate> delegate_;
};
