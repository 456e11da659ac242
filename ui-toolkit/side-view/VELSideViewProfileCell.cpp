/*
 * Fills and lays out a profile row with an avatar and an email, and adapts its accessibility to
 * its height. setUp creates the two views before setEmail, setProfileImage or layout can use them.
 * The email is kept in the label, and setting it requests a new layout. On reuse the picture and
 * text are emptied before the row serves another profile.
 */
#include "ui-toolkit/side-view/VELSideViewProfileCell.h"

const VELSideViewProfileCellClass& VELSideViewProfileCellClass::shared() {
  static const VELSideViewProfileCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::CollectionReusableView> VELSideViewProfileCellClass::makeView(
    const platform::Rect& frame) const {
  return platform::View::make<VELSideViewProfileCell>(frame);
}

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/ui/Label.h"
#include "ui-toolkit/common/VELRTLLayout.h"
#include "ui-toolkit/panels/VELPanelResources.h"
#include "ui-toolkit/side-view/VELSideViewAvatarView.h"

namespace {

constexpr float kAvatarX = 16;
constexpr float kProfileAvatarSide = 40;

}  // namespace

void VELSideViewProfileCell::setUp(const platform::Rect& frame) {
  CollectionViewCell::setUp(frame);
  // Needed for the collapsed row: its avatar keeps a height of 40 and would otherwise stick out of
  // a row with no height.
  setClipsToBounds(true);
  avatarView_ = platform::View::make<VELSideViewAvatarView>();
  emailLabel_ = platform::View::make<platform::Label>();
  emailLabel_->setBackgroundColor(platform::Color::clear());
  emailLabel_->setFont(VELPanelResources::panelFontForSideViewProfileCellEmail());
  emailLabel_->setNumberOfLines(1);
  emailLabel_->setTextColor(VELPanelResources::panelColorForSideViewCellText());
  contentView()->addSubview(avatarView_);
  contentView()->addSubview(emailLabel_);
}

const std::string& VELSideViewProfileCell::email() const {
  return emailLabel_->text();
}

void VELSideViewProfileCell::setEmail(std::string email) {
  // Takes its copy before the string is moved into the label on the next line; swapped, it would
  // read a moved-from string.
  setAccessibilityLabel(email);
  emailLabel_->setText(std::move(email));
  setNeedsLayout();
}

void VELSideViewProfileCell::setProfileImage(std::shared_ptr<const platform::Image> image) {
  avatarView_->setAvatarImage(std::move(image), true);
}

void VELSideViewProfileCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  const float height = bounds().height();
  // A row 56 high puts the avatar at y 8. At height 0 the result is -20, which clipping hides.
  avatarView_->setFrame({kAvatarX, std::floor((height - kProfileAvatarSide) / 2),
                         kProfileAvatarSide, kProfileAvatarSide});
  emailLabel_->setFrame(VELSideViewProfileCell::labelFrame(*emailLabel_, bounds()));
  // Mirrors exact instances of this class, after both frames have been set. A subclass with its
  // own class object is left to arrange its own mirroring.
  if (&metadata() == &VELSideViewProfileCellClass::shared()) {
    // The cell answers; its content view holds what moves.
    if (vel_shouldRelayoutSubviewsForRTL()) vel_mirrorSubviewsForRTL(*contentView());
  }
  // Compares with a tiny tolerance, so a height of 0 or a negligible remainder counts as
  // collapsed. Both accessibility settings are rewritten on each layout, so a row that grows again
  // becomes reachable.
  const bool collapsed = bounds().height() < std::numeric_limits<float>::epsilon();
  setIsAccessibilityElement(!collapsed);
  setAccessibilityElementsHidden(collapsed);
}

void VELSideViewProfileCell::prepareForReuse() {
  CollectionViewCell::prepareForReuse();
  // Without this a recycled row could show the previous profile's picture until a new one is set.
  avatarView_->setAvatarImage(nullptr, false);
  emailLabel_->setText({});
}

platform::Rect VELSideViewProfileCell::labelFrame(const platform::Label& label,
                                                  const platform::Rect& bounds) {
  const float x = bounds.origin.x + kLabelX;
  // With bounds 264 wide at x 0, the label starts at 72 and gets 264 - 96 = 168 points, ending 24
  // before the right edge.
  const float width = bounds.size.width - (x + kLabelTrailing);
  const float fitting = std::round(label.sizeThatFits({width, FLT_MAX}).height);
  // Keeps the label inside the row; in a collapsed row its height becomes 0.
  const float height = std::min(fitting, bounds.size.height);
  return {x, std::floor((bounds.size.height - height) / 2), width, height};
}
