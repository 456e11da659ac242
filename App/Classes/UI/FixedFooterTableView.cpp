/*
 * Stacks a table over a footer: the footer is measured at the view's width and the table gets the
 * height left over, 420 of 480 for a footer 60 high. Both views must be non-null.
 */
#include "App/Classes/UI/FixedFooterTableView.h"

#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"

void FixedFooterTableView::setUp(const platform::Rect& /*frame*/) {
  // The view starts with the table's own frame; the one passed in is ignored.
  View::setUp(tableView_->frame());
  addSubview(tableView_);
  addSubview(footerView_);
}

void FixedFooterTableView::layoutSubviews() {
  const platform::Rect bounds = this->bounds();
  const platform::Size footer = plx_sizeThatFitsWidth(*footerView_, bounds.size.width);
  const float footerTop = bounds.size.height - footer.height;
  tableView_->setFrame({0, 0, bounds.size.width, footerTop});
  footerView_->setFrame(
      ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(footer, bounds, footerTop));
}
