/*
 * Sets a label's text, asking its superview for layout only when the text differs.
 */
#include "ui-toolkit/content-views/VELTextContentViewLabel.h"

#include <utility>

void VELTextContentViewLabel::setText(std::string text) {
  if (text != Label::text()) {
    if (const auto superview = this->superview()) superview->setNeedsLayout();
  }
  Label::setText(std::move(text));
}
