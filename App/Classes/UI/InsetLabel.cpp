/*
 * Draws a label's text in the given rectangle shrunk on each side by that side's inset.
 */
#include "App/Classes/UI/InsetLabel.h"

void InsetLabel::drawTextInRect(const platform::Rect& rect) {
  Label::drawTextInRect({rect.origin.x + edgeInsets_.left, rect.origin.y + edgeInsets_.top,
                         rect.size.width - edgeInsets_.left - edgeInsets_.right,
                         rect.size.height - edgeInsets_.top - edgeInsets_.bottom});
}
