/*
 * Declares the cell for segmented control elements and the class object through which an element
 * names it. The element's cellClass answers that shared object, and the cell's metadata answers
 * the same one.
 */
#pragma once

#include <memory>

#include "loom/LMFormElementCell.h"
#include "platform/ui/SegmentedControl.h"

// Declared ahead because the class object's base is a template over the cell, while the cell's
// metadata in turn needs the class object.
class LMSegmentedControlFormElementCell;

class LMSegmentedControlFormElementCellClass
    : public LMFormElementCellClassOf<LMSegmentedControlFormElementCell> {
 public:
  static const LMSegmentedControlFormElementCellClass& shared();
  using LMFormElementCellClassOf::LMFormElementCellClassOf;
};

// The label at the left and a segmented control at the right edge.
class LMSegmentedControlFormElementCell : public LMFormElementCell {
 public:
  using LMFormElementCell::LMFormElementCell;

  const platform::ViewClass& metadata() const override {
    return LMSegmentedControlFormElementCellClass::shared();
  }
  void setUp(const platform::Rect& frame) override;
  void prepareForReuse() override;
  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::SegmentedControl>& segmentedControl() const {
    return segmentedControl_;
  }

 private:
  // Runs when the control reports a changed value; setUp registers it.
  void segmentChanged();

  // Null until setUp has run; the other methods use it without a check.
  std::shared_ptr<platform::SegmentedControl> segmentedControl_;
};
