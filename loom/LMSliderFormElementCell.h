/*
 * Pairs the slider cell with the metadata object that stands for its class, which metadata()
 * returns for each instance.
 */
#pragma once

#include <memory>

#include "loom/LMFormElementCell.h"
#include "platform/ui/Slider.h"

// Declared early because the metadata class names the cell as a template argument before the cell
// is defined.
class LMSliderFormElementCell;

class LMSliderFormElementCellClass : public LMFormElementCellClassOf<LMSliderFormElementCell> {
 public:
  static const LMSliderFormElementCellClass& shared();
  using LMFormElementCellClassOf::LMFormElementCellClassOf;
};

// The label over the left half and a slider after it.
class LMSliderFormElementCell : public LMFormElementCell {
 public:
  using LMFormElementCell::LMFormElementCell;

  const platform::ViewClass& metadata() const override {
    return LMSliderFormElementCellClass::shared();
  }
  void setUp(const platform::Rect& frame) override;
  void prepareForReuse() override;
  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::Slider>& sliderControl() const { return sliderControl_; }

 private:
  void sliderChanged();

  // Null until setUp() has run; the update, layout and change methods dereference it unchecked.
  std::shared_ptr<platform::Slider> sliderControl_;
};
