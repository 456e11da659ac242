/*
 * Keeps the value and range of one slider row apart from the control that shows them. The row's
 * cell copies the three numbers into its slider when it takes the element on, and writes the value
 * back here as the user moves it.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMControlFormElement.h"
#include "loom/LMFormChangeAction.h"

// A slider of a form.
class LMSliderFormElement : public LMControlFormElement {
 public:
  using LMControlFormElement::LMControlFormElement;
  static std::shared_ptr<LMSliderFormElement> sliderElementWithID(
      std::int32_t elementID, std::optional<std::string> labelText, float value, float minimumValue,
      float maximumValue, std::weak_ptr<platform::Responder> didChangeTarget = {},
      LMFormChangeAction::Selector didChangeSelector = {});

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const platform::TableViewCellClass* cellClass() const override;

  float value() const { return value_; }
  // Stores the number as given: it isn't held to the range, and the change action isn't sent.
  void setValue(float value) { value_ = value; }
  float minimumValue() const { return minimumValue_; }
  void setMinimumValue(float value) { minimumValue_ = value; }
  float maximumValue() const { return maximumValue_; }
  void setMaximumValue(float value) { maximumValue_ = value; }

 private:
  float value_ = 0;
  float minimumValue_ = 0;
  float maximumValue_ = 1;
};
