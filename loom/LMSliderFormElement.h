#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMFormChangeAction.h"
#include "loom/LMFormElement.h"

// A slider of a form.
class LMSliderFormElement : public LMFormElement {
 public:
  using LMFormElement::LMFormElement;
  static std::shared_ptr<LMSliderFormElement> sliderElementWithID(
      std::int32_t elementID, std::optional<std::string> labelText, float value, float minimumValue,
      float maximumValue, std::weak_ptr<platform::Responder> didChangeTarget = {},
      LMFormChangeAction::Selector didChangeSelector = {});

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const platform::TableViewCellClass* cellClass() const override;

  const std::optional<std::string>& labelText() const { return labelText_; }
  void setLabelText(std::optional<std::string> text) { labelText_ = std::move(text); }
  float value() const { return value_; }
  void setValue(float value) { value_ = value; }
  float minimumValue() const { return minimumValue_; }
  void setMinimumValue(float value) { minimumValue_ = value; }
  float maximumValue() const { return maximumValue_; }
  void setMaximumValue(float value) { maximumValue_ = value; }
  const LMFormChangeAction& didChange() const { return didChange_; }
  void setDidChange(LMFormChangeAction action) { didChange_ = std::move(action); }

 private:
  std::optional<std::string> labelText_;
  float value_ = 0;
  float minimumValue_ = 0;
  float maximumValue_ = 1;
  LMFormChangeAction didChange_;
};
