/*
 * Hands the base set-up a zero rectangle in place of the frame.
 */
#include "loom/LMRecyclableView.h"

void LMRecyclableView::setUp(const platform::Rect& /*frame*/) {
  View::setUp(platform::Rect::zero());
}
