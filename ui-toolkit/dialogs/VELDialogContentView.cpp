/*
 * Measures by one subview but stretches them all, so a later, larger subview doesn't enlarge the
 * area.
 */
#include "ui-toolkit/dialogs/VELDialogContentView.h"

const VELDialogContentViewClass& VELDialogContentViewClass::shared() {
  static const VELDialogContentViewClass instance;
  return instance;
}

void VELDialogContentView::layoutSubviews() {
  for (const auto& subview : subviews()) subview->setFrame(bounds());
}

platform::Size VELDialogContentView::sizeThatFits(platform::Size size) const {
  // front() needs a non-empty list.
  if (subviews().empty()) return platform::View::sizeThatFits(size);
  return subviews().front()->sizeThatFits(size);
}
