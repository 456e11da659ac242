/*
 * Builds and lays out a section header made of a one-line title and a thin divider along its top
 * edge. setUp creates both views, so it has to run before the title is read or set. The text lives
 * in the label itself; setTitle changes it there and asks for a new layout, which measures,
 * centres and shows or hides the label.
 */
#include "ui-toolkit/side-view/VELSideViewItemSectionHeaderView.h"

const VELSideViewItemSectionHeaderViewClass& VELSideViewItemSectionHeaderViewClass::shared() {
  static const VELSideViewItemSectionHeaderViewClass metadata;
  return metadata;
}

std::shared_ptr<platform::CollectionReusableView> VELSideViewItemSectionHeaderViewClass::makeView(
    const platform::Rect& frame) const {
  return platform::View::make<VELSideViewItemSectionHeaderView>(frame);
}

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/ui/Label.h"
#include "ui-toolkit/panels/VELPanelResources.h"

void VELSideViewItemSectionHeaderView::setUp(const platform::Rect& frame) {
  CollectionReusableView::setUp(frame);
  setClipsToBounds(true);
  titleLabel_ = platform::View::make<platform::Label>();
  titleLabel_->setBackgroundColor(platform::Color::clear());
  titleLabel_->setFont(VELPanelResources::panelFontForSideViewSectionTitle());
  titleLabel_->setNumberOfLines(1);
  titleLabel_->setTextColor(VELPanelResources::panelColorForSideViewSectionText());
  divider_ = platform::View::make<platform::View>();
  divider_->setBackgroundColor(VELPanelResources::panelColorForSideViewItemSectionHeaderView());
  addSubview(titleLabel_);
  addSubview(divider_);
}

void VELSideViewItemSectionHeaderView::layoutSubviews() {
  CollectionReusableView::layoutSubviews();
  constexpr float kLabelX = 16;
  constexpr float kLabelInsets = 21;
  const auto area = bounds();
  // Starting at 16, a label in a header 264 wide gets 243 points and ends at 259, 5 before the
  // right edge.
  const float width = area.size.width - kLabelInsets;
  // The unbounded height lets the label report what its text needs; the result is capped to the
  // header's height below.
  const float fitting = std::round(titleLabel_->sizeThatFits({width, FLT_MAX}).height);
  const float height = std::min(fitting, area.size.height);
  titleLabel_->setFrame(
      {area.origin.x + kLabelX, std::floor((area.size.height - height) / 2), width, height});
  // Decided at layout time, so a change of text takes effect here after setTitle has requested a
  // layout.
  titleLabel_->setHidden(titleLabel_->text().empty());
  divider_->setFrame({0, 0, area.size.width, 1});
}

const std::string& VELSideViewItemSectionHeaderView::title() const {
  return titleLabel_->text();
}

void VELSideViewItemSectionHeaderView::setTitle(std::string title) {
  titleLabel_->setText(std::move(title));
  setNeedsLayout();
}

void VELSideViewItemSectionHeaderView::prepareForReuse() {
  // Drops the old text so that a recycled header does not carry the previous section's title.
  titleLabel_->setText({});
}
