/*
 * Builds the row with a gear picture and a fixed caption, and places both at layout time. Font,
 * text, colour and picture are set once in setUp, since this row has no per-profile content. The
 * caption's frame comes from the profile cell's shared calculation, which keeps it in line with
 * the emails in the profile rows.
 */
#include "ui-toolkit/side-view/VELSideViewManageProfilesCell.h"

const VELSideViewManageProfilesCellClass& VELSideViewManageProfilesCellClass::shared() {
  static const VELSideViewManageProfilesCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::CollectionReusableView> VELSideViewManageProfilesCellClass::makeView(
    const platform::Rect& frame) const {
  return platform::View::make<VELSideViewManageProfilesCell>(frame);
}

#include <cmath>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui-toolkit/common/VELRTLLayout.h"
#include "ui-toolkit/panels/VELPanelResources.h"
#include "ui-toolkit/side-view/VELSideViewProfileCell.h"

void VELSideViewManageProfilesCell::setUp(const platform::Rect& frame) {
  CollectionViewCell::setUp(frame);
  gearImageView_ = platform::View::make<platform::ImageView>();
  gearImageView_->setImage(VELPanelResources::manageProfilesGear());
  manageLabel_ = platform::View::make<platform::Label>();
  auto& label = manageLabel_;
  label->setBackgroundColor(platform::Color::clear());
  label->setFont(VELPanelResources::panelFontForSideViewProfileCellEmail());
  label->setNumberOfLines(1);
  label->setTextColor(VELPanelResources::panelColorForSideViewCellText());
  label->setText(VELPanelResources::panelManageProfilesString());
  // Read back from the label, so it has to follow setText; the spoken text then matches the
  // visible one.
  setAccessibilityLabel(label->text());
  contentView()->addSubview(gearImageView_);
  contentView()->addSubview(label);
  setIsAccessibilityElement(true);
}

void VELSideViewManageProfilesCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  constexpr float kGearX = 24;
  const auto image = gearImageView_->image();
  // Without an image the size is zero, which gives the gear an empty frame instead of a null
  // access.
  const platform::Size gearSize = image ? image->size() : platform::Size{};
  // Rounds down to a whole point: a gear 25 high in a row 48 high gives 11.5, so y is 11.
  gearImageView_->setFrame({kGearX, std::floor((bounds().height() - gearSize.height) / 2),
                            gearSize.width, gearSize.height});
  manageLabel_->setFrame(VELSideViewProfileCell::labelFrame(*manageLabel_, bounds()));
  // Applies to exact instances of this class; a subclass that returns its own class object skips
  // it. It comes after the frames above, which are set for left to right and would overwrite an
  // earlier mirroring.
  if (&metadata() == &VELSideViewManageProfilesCellClass::shared()) {
    // The cell answers; its content view holds what moves.
    if (vel_shouldRelayoutSubviewsForRTL()) vel_mirrorSubviewsForRTL(*contentView());
  }
}
