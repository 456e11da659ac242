/*
 * Clears the view's background and leaves its drawing to the block, if there is one.
 */
#include "loom/LMDrawRectBlockView.h"

#include "platform/gfx/Color.h"

const LMDrawRectBlockViewClass& LMDrawRectBlockViewClass::shared() {
  static const LMDrawRectBlockViewClass metadata;
  return metadata;
}

void LMDrawRectBlockView::setUp(const platform::Rect& frame) {
  View::setUp(frame);
  setBackgroundColor(platform::Color::clear());
}

void LMDrawRectBlockView::drawRect(const platform::Rect& rect) {
  if (!block_) return;
  // The height returned is ignored when drawing.
  block_(rect, object_, cell().get());
}
