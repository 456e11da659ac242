#include "ui-toolkit/side-view/VELSideViewManageProfilesCell.h"

const VELSideViewManageProfilesCellClass& VELSideViewManageProfilesCellClass::shared() {
  static const VELSideViewManageProfilesCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::CollectionReusableView> VELSideViewManageProfilesCellClass::makeView(
    const platform::Rect& frame) const {
  return platform::View::make<VELSideViewManageProfilesCell>(frame);
}

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui-toolkit/panels/VELPanelResources.h"

void VELSideViewManageProfilesCell::setUp(const platform::Rect& frame) {
  CollectionViewCell::setUp(frame);
  auto gear = platform::View::make<platform::ImageView>();
  gear->setImage(VELPanelResources::manageProfilesGear());
  auto label = platform::View::make<platform::Label>();
  label->setBackgroundColor(platform::Color::clear());
  label->setFont(VELPanelResources::panelFontForSideViewProfileCellEmail());
  label->setNumberOfLines(1);
  label->setTextColor(VELPanelResources::panelColorForSideViewCellText());
  label->setText(VELPanelResources::panelManageProfilesString());
  setAccessibilityLabel(label->text());
  contentView()->addSubview(gear);
  contentView()->addSubview(label);
  setIsAccessibilityElement(true);
}
