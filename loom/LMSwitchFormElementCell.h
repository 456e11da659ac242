/*
 * Pairs the switch cell with the metadata object that stands for its class, which metadata()
 * returns for each instance.
 */
#pragma once

#include <memory>

#include "loom/LMFormElementCell.h"
#include "platform/ui/Switch.h"

// Needed before the metadata class, whose base takes the cell as a template argument.
class LMSwitchFormElementCell;

class LMSwitchFormElementCellClass : public LMFormElementCellClassOf<LMSwitchFormElementCell> {
 public:
  static const LMSwitchFormElementCellClass& shared();
  using LMFormElementCellClassOf::LMFormElementCellClassOf;
};

// The label at the left and a switch at the right edge.
class LMSwitchFormElementCell : public LMFormElementCell {
 public:
  using LMFormElementCell::LMFormElementCell;

  const platform::ViewClass& metadata() const override {
    return LMSwitchFormElementCellClass::shared();
  }
  void setUp(const platform::Rect& frame) override;
  void prepareForReuse() override;
  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::Switch>& switchControl() const { return switchControl_; }

 private:
  void switchChanged();

  // Null until setUp() creates the control; the update, layout and change methods rely on it being
  // set.
  std::shared_ptr<platform::Switch> switchControl_;
};
