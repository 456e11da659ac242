#pragma once

#include <memory>
#include <optional>
#include <string>

#include "loom/LMFormElementCell.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/TextField.h"

class LMDatePickerFormElementCell;

class LMDatePickerFormElementCellClass
    : public LMFormElementCellClassOf<LMDatePickerFormElementCell> {
 public:
  static const LMDatePickerFormElementCellClass& shared();
  using LMFormElementCellClassOf::LMFormElementCellClassOf;
};

// The label at the left and the chosen date at the right, in a field whose keyboard is the date
// picker: no typing, the picker is the only way to change it. While the field is edited a look-
// alike field stands in its place.
class LMDatePickerFormElementCell : public LMFormElementCell, public platform::TextFieldDelegate {
 public:
  using LMFormElementCell::LMFormElementCell;

  const platform::ViewClass& metadata() const override {
    return LMDatePickerFormElementCellClass::shared();
  }
  void setUp(const platform::Rect& frame) override;
  void prepareForReuse() override;
  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override;
  void layoutSubviews() override;

  std::optional<bool> textFieldShouldBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  std::optional<bool> textFieldShouldChangeCharacters(platform::TextField& field,
                                                      platform::TextRange range,
                                                      std::string_view replacement) override;

  const std::shared_ptr<platform::TextField>& dateField() const { return dateField_; }
  const std::shared_ptr<platform::DatePicker>& datePicker() const { return datePicker_; }
  const std::shared_ptr<platform::TextField>& dumbDateField() const { return dumbDateField_; }

 private:
  void dateChanged();
  void showDate();
  std::string dateText() const;

  std::shared_ptr<platform::TextField> dateField_;
  std::shared_ptr<platform::DatePicker> datePicker_;
  std::shared_ptr<platform::TextField> dumbDateField_;
};
