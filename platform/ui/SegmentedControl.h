/*
 * Declares a control made of segments kept by value in display order and addressed by index from
 * outside. The selection is an index into that list, so code that changes the list must adjust it
 * too. Widths are computed on demand from the bounds and are not stored, which lets a resize need
 * no bookkeeping.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/Control.h"

namespace platform {

class SegmentedControlClass : public ViewClass {
 public:
  static const SegmentedControlClass& shared();
  std::string_view name() const override { return "SegmentedControl"; }
  // Names ControlClass to match the C++ base of SegmentedControl, so the metadata chain follows
  // the class hierarchy.
  const ViewClass* superclass() const override { return &ControlClass::shared(); }
  bool drawsContent() const override { return true; }
};

// A row of segments, each a title or an image; a touch lifted on an enabled segment selects
// it and sends value-changed (a momentary control selects nothing lasting).
class SegmentedControl : public Control {
 public:
  // Negative, so it cannot collide with a real index.
  static constexpr std::int32_t kNoSegment = -1;

  const ViewClass& metadata() const override { return SegmentedControlClass::shared(); }

  std::int32_t numberOfSegments() const { return static_cast<std::int32_t>(segments_.size()); }
  void insertSegmentWithTitle(std::string title, std::int32_t index);
  void insertSegmentWithImage(std::shared_ptr<const Image> image, std::int32_t index);
  void removeSegment(std::int32_t index);
  void removeAllSegments();
  std::optional<std::string> titleForSegment(std::int32_t index) const;
  void setTitle(std::string title, std::int32_t index);
  std::shared_ptr<const Image> imageForSegment(std::int32_t index) const;
  void setImage(std::shared_ptr<const Image> image, std::int32_t index);
  bool isEnabledForSegment(std::int32_t index) const;
  // This overload would hide the control-wide setEnabled inherited from Control; the
  // using-declaration below brings that one back.
  void setEnabled(bool enabled, std::int32_t index);
  using Control::setEnabled;
  // 0 means an equal share of what fixed widths leave.
  float widthForSegment(std::int32_t index) const;
  void setWidth(float width, std::int32_t index);

  std::int32_t selectedSegmentIndex() const { return selected_; }
  // Programmatic: sends nothing.
  void setSelectedSegmentIndex(std::int32_t index);
  bool isMomentary() const { return momentary_; }
  // Switching to momentary keeps a selection that exists; it goes when a touch next ends on an
  // enabled segment.
  void setMomentary(bool momentary) { momentary_ = momentary; }

  // The segment under a point in bounds, or kNoSegment.
  std::int32_t segmentAtPoint(Point point) const;
  Size sizeThatFits(Size size) const override;
  void endTrackingWithTouch(const Touch* touch, const Event* event) override;
  void drawRect(const Rect& rect) override;

 protected:
  // Needed because drawRect fades the control when it is disabled.
  void stateDidChange() override { setNeedsDisplay(); }

 private:
  // At most one of title and image is set. The insert methods fill the first two members by
  // position, so their order matters.
  struct Segment {
    std::optional<std::string> title;
    std::shared_ptr<const Image> image;
    bool enabled = true;
    // Not negative, since setWidth clamps it; 0 marks a flexible segment.
    float width = 0;
  };
  Segment& segment(std::int32_t index);
  const Segment& segment(std::int32_t index) const;
  void insert(Segment segment, std::int32_t index);
  std::vector<float> segmentWidths() const;
  void drawSegmentContent(GraphicsContext& context, const Segment& segment, const Rect& rect,
                          bool selected) const;

  std::vector<Segment> segments_;
  // Either kNoSegment or a valid index into segments_.
  std::int32_t selected_ = kNoSegment;
  bool momentary_ = false;
};

}  // namespace platform
