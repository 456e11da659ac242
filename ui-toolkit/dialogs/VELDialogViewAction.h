#pragma once

#include <functional>
#include <memory>

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "ui-toolkit/dialogs/VELDialogActionStyle.h"

// One button of a dialog view and what its press runs.
class VELDialogViewAction {
 public:
  std::shared_ptr<platform::Button> button;
  // The line above the button.
  std::shared_ptr<platform::View> horizontalDivider;
  // The line after the button when the buttons form a row.
  std::shared_ptr<platform::View> verticalDivider;
  std::function<void()> block;
  std::int32_t style = VELDialogActionStyleNormal;
  platform::EdgeInsets insets;
};
