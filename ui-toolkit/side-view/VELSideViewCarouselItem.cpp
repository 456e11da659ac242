/*
 * Builds the labels, avatar and background that show one profile, each when first asked for, and
 * leaves their placing to the caller. The item keeps these views as long as it lives and removes
 * them from their superviews when it is destroyed. It is also an accessibility element itself: its
 * label joins name and email, and its frame comes from the two text labels.
 */
#include "ui-toolkit/side-view/VELSideViewCarouselItem.h"

#include <cstdio>

#include "internal/VELSideViewCarouselMetrics.h"
#include "platform/ui/Window.h"
#include "ui-toolkit/common/VELRTLLayout.h"
#include "ui-toolkit/panels/VELPanelResources.h"

using vel_side_view::kCarouselAvatarSide;

namespace {

// Views that were never asked for are still null here.
void removeView(const std::shared_ptr<platform::View>& view) {
  if (view) view->removeFromSuperview();
}

}  // namespace

VELSideViewCarouselItem::VELSideViewCarouselItem(
    std::shared_ptr<VELSideViewProfile> profile,
    std::weak_ptr<platform::View> accessibilityContainer)
    : profile_(std::move(profile)), accessibilityContainer_(std::move(accessibilityContainer)) {
  setIsAccessibilityElement(true);
  const std::string name = profile_ ? profile_->sideViewProfileDisplayName() : "";
  const std::string email = profile_ ? profile_->sideViewProfileEmail() : "";
  setAccessibilityLabel(name + ", " + email);
  setAccessibilityTraits(platform::AccessibilityTraitHeader |
                         platform::AccessibilityTraitStaticText);
}

// A superview holds its own reference to a subview, so dropping the item's pointers alone would
// leave the views on screen.
VELSideViewCarouselItem::~VELSideViewCarouselItem() {
  removeView(profileLabel_);
  removeView(nameLabel_);
  removeView(avatarView_);
  removeView(backgroundView_);
}

std::shared_ptr<platform::Label> VELSideViewCarouselItem::makeLabel(
    const platform::Font& font) const {
  auto label = platform::View::make<platform::Label>();
  label->setTextColor(platform::Color::white(1));
  label->setNumberOfLines(1);
  label->setBackgroundColor(platform::Color::clear());
  // The label widens with its superview and keeps its distance from the bottom edge.
  label->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                             platform::AutoresizingFlexibleTopMargin);
  // The direction is read once, when the label is made.
  label->setTextAlignment(vel_shouldRelayoutSubviewsForRTL(*label) ? platform::TextAlignment::Right
                                                                   : platform::TextAlignment::Left);
  label->setFont(font);
  return label;
}

// The text is copied from the profile when the label is made; later calls return the same label
// without reading the profile again.
const std::shared_ptr<platform::Label>& VELSideViewCarouselItem::profileLabel() {
  if (!profileLabel_) {
    profileLabel_ = makeLabel(VELPanelResources::panelFontForSideViewProfileHeaderLabel());
    if (profile_) profileLabel_->setText(profile_->sideViewProfileEmail());
  }
  return profileLabel_;
}

const std::shared_ptr<platform::Label>& VELSideViewCarouselItem::nameLabel() {
  if (!nameLabel_) {
    nameLabel_ = makeLabel(VELPanelResources::panelFontForSideViewProfileNameLabel());
    if (profile_) nameLabel_->setText(profile_->sideViewProfileDisplayName());
  }
  return nameLabel_;
}

const std::shared_ptr<VELSideViewAvatarView>& VELSideViewCarouselItem::avatarView() {
  if (!avatarView_) {
    avatarView_ = platform::View::make<VELSideViewAvatarView>({}, profile_);
    // With the anchor in the top-left corner, setting the bounds leaves that corner in place; a
    // central anchor would make the view grow around its middle.
    avatarView_->layer().setAnchorPoint({0, 0});
    avatarView_->setBounds({0, 0, kCarouselAvatarSide, kCarouselAvatarSide});
  }
  return avatarView_;
}

const std::shared_ptr<VELSideViewAvatarBackgroundView>& VELSideViewCarouselItem::backgroundView() {
  if (!backgroundView_) {
    backgroundView_ = platform::View::make<VELSideViewAvatarBackgroundView>();
    // Replaces the colour from the view's setUp() and shows when there is no picture.
    backgroundView_->setBackgroundColor(platform::Color::white(0.5f));
    backgroundView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                         platform::AutoresizingFlexibleHeight);
    if (profile_) backgroundView_->setImage(profile_->sideViewProfileBackgroundImage(), false);
  }
  return backgroundView_;
}

platform::Rect VELSideViewCarouselItem::accessibilityFrame() const {
  // Reads the fields and not the getters, so asking for the frame creates no labels. The result is
  // empty until both labels exist and the email label is in a window.
  if (!profileLabel_ || !nameLabel_ || !profileLabel_->window()) return {};
  const auto toWindow = [](const platform::Label& label) {
    return label.superview()->convertRectToView(label.frame(), nullptr);
  };
  // The smallest rectangle around both labels: a name at y 100, 20 high, and an email at y 120, 18
  // high, with equal x and width, give y 100 and height 38.
  return toWindow(*nameLabel_).unionWith(toWindow(*profileLabel_));
}

std::string VELSideViewCarouselItem::description() const {
  char address[32];
  // The address tells apart items that show the same profile; snprintf cuts the text to fit the
  // buffer.
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  return "<VELSideViewCarouselItem: " + std::string(address) +
         "> {\n  profile: " + (profile_ ? profile_->sideViewProfileID() : "(null)") +
         "\n  location: " + std::to_string(location_) + "\n}";
}
