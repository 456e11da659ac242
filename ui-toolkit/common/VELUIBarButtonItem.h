#pragma once

#include "platform/ui/BarButtonItem.h"

// A bar button item for user-interface automation: it carries an accessibility identifier (the
// platform item's own).
class VELUIBarButtonItem : public platform::BarButtonItem {
 public:
  using platform::BarButtonItem::BarButtonItem;
};
