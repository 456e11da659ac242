#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/CollectionViewCell.h"
#include "ui-toolkit/common/VELRTLLayout.h"

class VELSideViewProfileCellClass : public platform::CollectionViewCellClass {
 public:
  static const VELSideViewProfileCellClass& shared();
  std::string_view name() const override { return "VELSideViewProfileCell"; }
  const ViewClass* superclass() const override {
    return &platform::CollectionViewCellClass::shared();
  }
  std::shared_ptr<platform::CollectionReusableView> makeView(
      const platform::Rect& frame) const override;
};

#include <string>

class VELSideViewAvatarView;
namespace platform {
class Label;
}  // namespace platform

// A row of the profiles list. The selected profile's row is collapsed to no height and then
// hidden from accessibility.
// Mirrored as a whole where the user's language runs right to left.
class VELSideViewProfileCell : public platform::CollectionViewCell, public VELRTLLayout {
 public:
  bool vel_shouldRelayoutSubviewsForRTL() const override { return VELUserInterfaceIsRightToLeft(); }
  const platform::ViewClass& metadata() const override {
    return VELSideViewProfileCellClass::shared();
  }
  const std::string& email() const;
  void setEmail(std::string email);
  void setProfileImage(std::shared_ptr<const platform::Image> image);
  const std::shared_ptr<VELSideViewAvatarView>& avatarView() const { return avatarView_; }
  const std::shared_ptr<platform::Label>& emailLabel() const { return emailLabel_; }

  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;
  void prepareForReuse() override;

  // The text's frame in a row of these bounds, shared with the manage-profiles row.
  static constexpr float kLabelX = 72;
  static constexpr float kLabelTrailing = 24;
  static platform::Rect labelFrame(const platform::Label& label, const platform::Rect& bounds);

 private:
  std::shared_ptr<VELSideViewAvatarView> avatarView_;
  std::shared_ptr<platform::Label> emailLabel_;
};
