#pragma once

#include "platform/ui/View.h"

// Views that mirror their subviews for right-to-left layouts derive from this and answer yes.
class VELRTLLayout {
 public:
  virtual ~VELRTLLayout() = default;
  // The base answer is no.
  virtual bool vel_shouldRelayoutSubviewsForRTL() const { return false; }
};

// Whether the user's first preferred language is written right to left.
bool VELUserInterfaceIsRightToLeft();

// The view's answer: its own where it is a VELRTLLayout, else no.
bool vel_shouldRelayoutSubviewsForRTL(const platform::View& view);
// When the view answers yes: each subview's x mirrored within the bounds, and left-aligned
// labels, text fields and text views aligned right.
void vel_relayoutSubviewsForRTL(platform::View& view);
// The mirroring itself, whatever the view answers.
void vel_mirrorSubviewsForRTL(platform::View& view);
// When the view answers yes: its layer mirrored horizontally.
void vel_flipViewForRTL(platform::View& view);
// A left-aligned label, text field or text view becomes right-aligned; other views stay.
void VELAlignTextRightForRTL(platform::View& view);
