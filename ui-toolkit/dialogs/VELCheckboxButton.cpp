/*
 * Lets the base button place its parts first, then hands them to the right-to-left helper, for
 * exactly this class only.
 */
#include "ui-toolkit/dialogs/VELCheckboxButton.h"

#include "ui-toolkit/common/VELRTLLayout.h"

const VELCheckboxButtonClass& VELCheckboxButtonClass::shared() {
  static const VELCheckboxButtonClass instance;
  return instance;
}

void VELCheckboxButton::layoutSubviews() {
  platform::Button::layoutSubviews();
  // Subclasses place their own parts.
  if (&metadata() == &VELCheckboxButtonClass::shared()) vel_relayoutSubviewsForRTL(*this);
}
