#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMFormChangeAction.h"
#include "loom/LMFormElement.h"

// An on/off switch of a form.
class LMSwitchFormElement : public LMFormElement {
 public:
  using LMFormElement::LMFormElement;
  static std::shared_ptr<LMSwitchFormElement> switchElementWithID(
      std::int32_t elementID, std::optional<std::string> labelText, bool value,
      std::weak_ptr<platform::Responder> didChangeTarget = {},
      LMFormChangeAction::Selector didChangeSelector = {});

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const platform::TableViewCellClass* cellClass() const override;

  const std::optional<std::string>& labelText() const { return labelText_; }
  void setLabelText(std::optional<std::string> text) { labelText_ = std::move(text); }
  bool value() const { return value_; }
  void setValue(bool value) { value_ = value; }
  const LMFormChangeAction& didChange() const { return didChange_; }
  void setDidChange(LMFormChangeAction action) { didChange_ = std::move(action); }

 private:
  std::optional<std::string> labelText_;
  bool value_ = false;
  LMFormChangeAction didChange_;
};
