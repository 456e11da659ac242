/*
 * Holds the model side of a date row: the current date and the picker mode, on top of the label
 * and change action it inherits. The cell named by cellClass() copies these values into its picker
 * and writes the date back when the user changes it.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMControlFormElement.h"
#include "loom/LMFormChangeAction.h"
#include "platform/ui/DatePicker.h"

// A date (or time, or count-down) chosen with a picker; dates are seconds since 1970.
class LMDatePickerFormElement : public LMControlFormElement {
 public:
  using LMControlFormElement::LMControlFormElement;
  // Target and selector may be left out when nobody needs to hear of changes.
  static std::shared_ptr<LMDatePickerFormElement> datePickerElementWithID(
      std::int32_t elementID, std::optional<std::string> labelText, double date,
      platform::DatePickerMode datePickerMode,
      std::weak_ptr<platform::Responder> didChangeTarget = {},
      LMFormChangeAction::Selector didChangeSelector = {});

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const platform::TableViewCellClass* cellClass() const override;

  double date() const { return date_; }
  // Only stores the value; a cell already showing this element keeps its old text until it is
  // updated again.
  void setDate(double date) { date_ = date; }
  platform::DatePickerMode datePickerMode() const { return datePickerMode_; }
  void setDatePickerMode(platform::DatePickerMode mode) { datePickerMode_ = mode; }

 private:
  double date_ = 0;
  platform::DatePickerMode datePickerMode_ = platform::DatePickerMode::Date;
};
