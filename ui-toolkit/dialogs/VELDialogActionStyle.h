#pragma once

#include <cstdint>

// How a dialog's action button looks and behaves; carried by every action of the modal views.
enum VELDialogActionStyle : std::int32_t {
  VELDialogActionStyleNormal = 0,
  VELDialogActionStyleCancel = 1,
  // A button the caller made itself.
  VELDialogActionStyleCustomButton = 2,
  // Bold title.
  VELDialogActionStyleDefault = 3,
  // Title in the destructive colour.
  VELDialogActionStyleDestructive = 4,
};
