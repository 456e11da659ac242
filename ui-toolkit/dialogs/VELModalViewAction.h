/*
 * Holds one button's arguments as plain values, so that they can be replayed later with changed
 * insets, as the popover sheet does with the bottom one.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Image.h"
#include "platform/ui/View.h"
#include "ui-toolkit/dialogs/VELDialogActionStyle.h"

// A button description kept back to be added later.
class VELModalViewAction {
 public:
  std::optional<std::string> automationIdentifier;
  std::shared_ptr<platform::View> horizontalDivider;
  std::shared_ptr<const platform::Image> iconImage;
  platform::EdgeInsets insets;
  std::function<void()> block;
  std::int32_t style = VELDialogActionStyleNormal;
  std::string title;
};
