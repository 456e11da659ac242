/*
 * Shows a segmented control element and carries the user's choice back to it. Set-up creates the
 * control once, each update fills it from the element, and a change of segment stores the new
 * index in the element before its change action is sent. Layout sizes the control first and gives
 * the label the width that is left.
 */
#include "loom/LMSegmentedControlFormElementCell.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "loom/LMSegmentedControlFormElement.h"
#include "platform/gfx/Image.h"

const LMSegmentedControlFormElementCellClass& LMSegmentedControlFormElementCellClass::shared() {
  static const LMSegmentedControlFormElementCellClass metadata("LMSegmentedControlFormElementCell");
  return metadata;
}

void LMSegmentedControlFormElementCell::setUp(const platform::Rect& frame) {
  LMFormElementCell::setUp(frame);
  segmentedControl_ = platform::View::make<platform::SegmentedControl>();
  contentView()->addSubview(segmentedControl_);
  onControlEvents(*segmentedControl_, platform::ControlEventValueChanged,
                  &LMSegmentedControlFormElementCell::segmentChanged);
}

void LMSegmentedControlFormElementCell::prepareForReuse() {
  LMFormElementCell::prepareForReuse();
  textLabel()->setText("");
  // Updates insert segments without clearing old ones, so the previous element's segments would
  // remain beside the new ones.
  segmentedControl_->removeAllSegments();
}

bool LMSegmentedControlFormElementCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  if (!LMFormElementCell::shouldUpdateCellWithObject(object)) return false;
  if (const auto* item = dynamic_cast<const LMSegmentedControlFormElement*>(element().get())) {
    textLabel()->setText(item->labelText().value_or(""));
    // Each segment at its index in the list; values of other kinds are left out.
    const auto& segments = item->segments();
    for (std::size_t i = 0; i < segments.size(); ++i) {
      // Capped at the current segment count, because left-out values make the list index run
      // ahead. For "A", 5, "B" the number is skipped and "B", at list index 2, goes in at min(2,
      // 1) = 1.
      const auto index =
          std::min(static_cast<std::int32_t>(i), segmentedControl_->numberOfSegments());
      if (const auto* title = std::any_cast<std::string>(&segments[i])) {
        segmentedControl_->insertSegmentWithTitle(*title, index);
      } else if (const auto* literal = std::any_cast<const char*>(&segments[i])) {
        segmentedControl_->insertSegmentWithTitle(*literal, index);
      } else if (const auto* image =
                     std::any_cast<std::shared_ptr<const platform::Image>>(&segments[i])) {
        segmentedControl_->insertSegmentWithImage(*image, index);
      }
    }
    // Set after the segments are in place. The index counts the control's segments, not the list's
    // values: in the example above, 1 selects "B".
    segmentedControl_->setSelectedSegmentIndex(item->selectedIndex());
  }
  segmentedControl_->setTag(tag());
  setNeedsLayout();
  return true;
}

void LMSegmentedControlFormElementCell::layoutSubviews() {
  LMFormElementCell::layoutSubviews();
  const auto content = contentView()->frame();
  // Sizing to the segments supplies the width; the height is replaced below.
  segmentedControl_->sizeToFit();
  const float width = segmentedControl_->frame().width();
  const float height = content.height() - 10;
  // In a 320 by 44 content view starting at x 0, a control 100 wide gets height 34, x = 320 - 10 -
  // 100 - 5 = 205 and y = 5. The label width is then 320 - 10 - 100 - 5 - 10 = 195, less the image
  // allowance.
  segmentedControl_->setFrame({(content.minX() + content.width() - 10) - width - 5,
                               std::floor((content.height() - height) * 0.5f), width, height});
  setLabelWidth(content.width() - (content.minX() + 10) - width - 5 - 10 - imageAllowance());
}

void LMSegmentedControlFormElementCell::segmentChanged() {
  if (const auto item = std::dynamic_pointer_cast<LMSegmentedControlFormElement>(element())) {
    // Stored before sending, so that a receiver reading the element finds the new index.
    item->setSelectedIndex(segmentedControl_->selectedSegmentIndex());
    item->didChange().send(*segmentedControl_);
  }
}
