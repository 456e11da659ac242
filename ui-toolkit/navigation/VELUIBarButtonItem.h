#pragma once

#include "platform/ui/Accessibility.h"
#include "platform/ui/BarButtonItem.h"

// A bar button item that carries what assistive technology and automation read of the button
// made from it.
class VELUIBarButtonItem : public platform::BarButtonItem, public platform::AccessibilityElement {
 public:
  using platform::BarButtonItem::BarButtonItem;
};
