/*
 * Declares the cell for managing profiles and its class object, which provides the name,
 * superclass and factory. The cell combines the ordinary collection cell with the right-to-left
 * layout interface. Its content is fixed during setUp, so it offers access to its views but no
 * setters for text or picture.
 */
#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/CollectionViewCell.h"
#include "ui-toolkit/common/VELRTLLayout.h"

// One shared instance represents the class, and the cell's layout compares its address with
// metadata() to recognise exact instances.
class VELSideViewManageProfilesCellClass : public platform::CollectionViewCellClass {
 public:
  static const VELSideViewManageProfilesCellClass& shared();
  std::string_view name() const override { return "VELSideViewManageProfilesCell"; }
  const ViewClass* superclass() const override {
    return &platform::CollectionViewCellClass::shared();
  }
  std::shared_ptr<platform::CollectionReusableView> makeView(
      const platform::Rect& frame) const override;
};

namespace platform {
class ImageView;
class Label;
}  // namespace platform

// The row after the profiles that opens the app's profile management.
// Mirrored as a whole where the user's language runs right to left.
class VELSideViewManageProfilesCell : public platform::CollectionViewCell, public VELRTLLayout {
 public:
  // Asked during layout instead of being stored in the cell, so no flag here has to be kept up to
  // date.
  bool vel_shouldRelayoutSubviewsForRTL() const override { return VELUserInterfaceIsRightToLeft(); }
  const platform::ViewClass& metadata() const override {
    return VELSideViewManageProfilesCellClass::shared();
  }
  const std::shared_ptr<platform::ImageView>& gearImageView() const { return gearImageView_; }
  const std::shared_ptr<platform::Label>& manageLabel() const { return manageLabel_; }

  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::ImageView> gearImageView_;
  std::shared_ptr<platform::Label> manageLabel_;
};
