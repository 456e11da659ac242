#pragma once

#include <memory>
#include <optional>

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// Every method is optional: an empty answer means "not implemented".
class VELScrollViewKeyboardManagerDelegate {
 public:
  virtual ~VELScrollViewKeyboardManagerDelegate() = default;

  // The view to keep visible above the keyboard (null: none).
  virtual std::optional<std::shared_ptr<platform::View>> keyboardManagerTargetViewForScrollView(
      platform::ScrollView& /*scrollView*/) {
    return std::nullopt;
  }
  // The gap to keep between that view and the keyboard.
  virtual std::optional<float> keyboardManagerTargetViewPaddingForScrollView(
      platform::ScrollView& /*scrollView*/) {
    return std::nullopt;
  }
};
