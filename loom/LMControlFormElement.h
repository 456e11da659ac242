#pragma once

#include <optional>
#include <string>
#include <utility>

#include "loom/LMFormChangeAction.h"
#include "loom/LMFormElement.h"

// A form element shown as a labelled control that tells a target of the user's changes.
class LMControlFormElement : public LMFormElement {
 public:
  using LMFormElement::LMFormElement;

  const std::optional<std::string>& labelText() const { return labelText_; }
  void setLabelText(std::optional<std::string> text) { labelText_ = std::move(text); }
  const LMFormChangeAction& didChange() const { return didChange_; }
  void setDidChange(LMFormChangeAction action) { didChange_ = std::move(action); }

 private:
  std::optional<std::string> labelText_;
  LMFormChangeAction didChange_;
};
