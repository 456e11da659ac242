/*
 * Keeps the on/off state of one switch row; the row's cell reads it when it takes the element on
 * and writes it back when the user flips the switch.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMControlFormElement.h"
#include "loom/LMFormChangeAction.h"

// An on/off switch of a form.
class LMSwitchFormElement : public LMControlFormElement {
 public:
  using LMControlFormElement::LMControlFormElement;
  static std::shared_ptr<LMSwitchFormElement> switchElementWithID(
      std::int32_t elementID, std::optional<std::string> labelText, bool value,
      std::weak_ptr<platform::Responder> didChangeTarget = {},
      LMFormChangeAction::Selector didChangeSelector = {});

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const platform::TableViewCellClass* cellClass() const override;

  bool value() const { return value_; }
  // Changes the state alone, without sending the change action.
  void setValue(bool value) { value_ = value; }

 private:
  bool value_ = false;
};
