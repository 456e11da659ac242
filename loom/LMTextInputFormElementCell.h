/*
 * Declares the text input cell together with the class object that makes it. The cell owns the
 * text field, while the text itself belongs to the element.
 */
#pragma once

#include <memory>

#include "loom/LMFormElementCell.h"
#include "platform/ui/TextField.h"

// Needed because the class object below names the cell as a template argument before the cell is
// defined.
class LMTextInputFormElementCell;

class LMTextInputFormElementCellClass
    : public LMFormElementCellClassOf<LMTextInputFormElementCell> {
 public:
  static const LMTextInputFormElementCellClass& shared();
  using LMFormElementCellClassOf::LMFormElementCellClassOf;
};

// A text field filling the cell (no label); the element's value follows every keystroke.
class LMTextInputFormElementCell : public LMFormElementCell {
 public:
  using LMFormElementCell::LMFormElementCell;

  const platform::ViewClass& metadata() const override {
    return LMTextInputFormElementCellClass::shared();
  }
  void setUp(const platform::Rect& frame) override;
  void prepareForReuse() override;
  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::TextField>& textField() const { return textField_; }

 private:
  void textChanged();

  // Created in setUp, so it is null before that; the other methods use it unchecked.
  std::shared_ptr<platform::TextField> textField_;
};
