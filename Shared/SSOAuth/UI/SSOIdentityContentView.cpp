/*
 * Turns an account row object into what the text cell draws, and keeps a visible row up to date.
 * The class object answers the cell's questions about text, colour, picture and height from the
 * row object alone, so they can be asked without a view. The view remembers its row object and
 * listens for profile updates; when one concerns its own source and account, it runs the normal
 * update again with the same object.
 */
#include "Shared/SSOAuth/UI/SSOIdentityContentView.h"

#include "Shared/SSOAuth/SSOResources.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/ui/Screen.h"
#include "ui-toolkit/common/VELResources.h"

namespace {

// Both the side of the drawn avatar and, halved, the corner radius that makes it a circle.
constexpr float kImageSide = 60;
constexpr float kRowHeight = 90;

}  // namespace

const SSOIdentityContentViewClass& SSOIdentityContentViewClass::shared() {
  static const SSOIdentityContentViewClass metadata;
  return metadata;
}

std::shared_ptr<platform::View> SSOIdentityContentViewClass::makeContentView() const {
  return platform::View::make<SSOIdentityContentView>();
}

std::optional<std::string> SSOIdentityContentViewClass::textFromObject(
    const LMObject* object) const {
  // The cast gives null for a null object as well as for another kind of row, so both end as no
  // text.
  const auto* row = dynamic_cast<const SSOIdentityContentViewObject*>(object);
  const auto identity = row ? row->identity() : nullptr;
  if (!identity) return std::nullopt;
  const auto name = identity->userFullName();
  // An empty name counts as missing, so the row shows the unnamed text and not a blank line.
  if (name && !name->empty()) return name;
  return SSOResources::resources().stringForID(kSSOAuthUnnamedAccount);
}

std::optional<std::string> SSOIdentityContentViewClass::detailTextFromObject(
    const LMObject* object) const {
  const auto* row = dynamic_cast<const SSOIdentityContentViewObject*>(object);
  const auto identity = row ? row->identity() : nullptr;
  return identity ? identity->userEmail() : std::nullopt;
}

std::shared_ptr<const platform::Image> SSOIdentityContentViewClass::imageFromObject(
    const LMObject* object) const {
  const auto* row = dynamic_cast<const SSOIdentityContentViewObject*>(object);
  return row ? normalizedImage(row->profileImage()) : nullptr;
}

std::optional<platform::Color> SSOIdentityContentViewClass::textColorFromObject(
    const LMObject* object) const {
  const auto* row = dynamic_cast<const SSOIdentityContentViewObject*>(object);
  const auto identity = row ? row->identity() : nullptr;
  const auto resources = VELResources::sharedInstance();
  // Light text marks an account that cannot be selected; a row without an account gets the dark
  // colour.
  return identity && !identity->canSelect() ? resources->lightTextColor()
                                            : resources->darkTextColor();
}

platform::Font SSOIdentityContentViewClass::textFont() const {
  return VELResources::sharedInstance()->mediumTextFontWithSize(16);
}

platform::Font SSOIdentityContentViewClass::detailTextFont() const {
  return VELResources::sharedInstance()->textFontWithSize(14);
}

std::optional<float> SSOIdentityContentViewClass::heightForObject(const LMObjectPtr& /*object*/,
                                                                  float /*width*/) const {
  return kRowHeight;
}

std::shared_ptr<const platform::Image> SSOIdentityContentViewClass::normalizedImage(
    std::shared_ptr<const platform::Image> image) {
  if (!image) return nullptr;
  const auto size = image->size();
  // One matching side is enough: a 60 by 45 picture is returned as it is, while a 120 by 120 one
  // is redrawn.
  if (size.width == kImageSide || size.height == kImageSide) return image;
  // Drawing at the screen's scale keeps the picture sharp: at scale 2 the 60 point square is 120
  // pixels wide. Scale 1 is used when there is no main screen.
  const float scale = platform::Screen::main() ? platform::Screen::main()->scale() : 1;
  platform::GraphicsContextStack::beginImageContext({kImageSide, kImageSide}, true, scale);
  image->drawInRect({0, 0, kImageSide, kImageSide});
  // The image must be taken before the context ends, and every begin needs its end, or later
  // drawing would land in this context.
  auto drawn = platform::GraphicsContextStack::imageFromCurrentImageContext();
  platform::GraphicsContextStack::endImageContext();
  return drawn;
}

void SSOIdentityContentView::didSetUp() {
  VELTextContentView::didSetUp();
  // The observer holds the view weakly, so listening does not keep a discarded row alive.
  std::weak_ptr<SSOIdentityContentView> weakSelf =
      std::static_pointer_cast<SSOIdentityContentView>(shared_from_this());
  profileObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      kSSOProfileSourceProfileDidUpdateNotification,
      [weakSelf](const platform::Notification& notification) {
        if (const auto self = weakSelf.lock()) self->profileDidUpdate(notification);
      });
}

void SSOIdentityContentView::updateViewWithObject(const LMObjectPtr& object) {
  VELTextContentView::updateViewWithObject(object);
  identityObject_ = std::dynamic_pointer_cast<SSOIdentityContentViewObject>(object);
  if (identityObject_ && identityObject_->profileImageCircular()) {
    // The radius rounds the picture only when the layer clips to its bounds; 60 / 2 = 30 turns the
    // square into a circle.
    imageView()->layer().setMasksToBounds(true);
    imageView()->layer().setCornerRadius(kImageSide / 2);
  }
}

void SSOIdentityContentView::layoutSubviews() {
  VELTextContentView::layoutSubviews();
  // Compares the class objects by address, so subclasses with their own metadata skip this pass
  // and their layout is not mirrored here.
  if (&metadata() == &SSOIdentityContentViewClass::shared()) vel_relayoutSubviewsForRTL(*this);
}

void SSOIdentityContentView::profileDidUpdate(const platform::Notification& notification) {
  if (!identityObject_) return;
  const auto source = identityObject_->profileSource();
  // Updates from another profile source, or for a row without a source, are ignored.
  if (!source || notification.sender() != source.get()) return;
  const auto* identity =
      notification.userInfoValue<std::shared_ptr<SSOIdentity>>(kSSOProfileSourceIdentityKey);
  // Accounts are matched by object and not by e-mail, and identity() is asked afresh because a
  // subclass may work it out at each call.
  if (!identity || identity->get() != identityObject_->identity().get()) return;
  // A virtual call, so a subclass refreshes its own parts as well.
  updateViewWithObject(identityObject_);
}
