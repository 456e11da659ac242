/*
 * Turns locations into positions, scales and alphas, and blends them for a carousel item's avatar,
 * labels and background. tween() locks the two container views once and hands them to three
 * helpers, which read the current bounds on each call, so a resize between calls is picked up.
 * Views join their container lazily, once an end of the move calls for them. Only the avatar
 * helper remaps locations for small profile counts; labels and background use the locations as
 * given.
 */
#include "ui-toolkit/side-view/VELSideViewCarouselItemTransition.h"

#include <algorithm>
#include <array>

#include "internal/VELSideViewCarouselMetrics.h"

using vel_side_view::kCarouselAvatarSide;

namespace {

using platform::AffineTransform;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr float kSmallAvatarScale = 0.625f;

float tweenValue(float from, float to, float overshoot, float t) {
  return t <= 1 ? from + t * (to - from) : to + (t - 1) * (overshoot - to);
}

Point tweenPoint(Point from, Point to, Point overshoot, float t) {
  return {tweenValue(from.x, to.x, overshoot.x, t), tweenValue(from.y, to.y, overshoot.y, t)};
}

Size tweenSize(Size from, Size to, Size overshoot, float t) {
  return {tweenValue(from.width, to.width, overshoot.width, t),
          tweenValue(from.height, to.height, overshoot.height, t)};
}

Rect tweenRect(const Rect& from, const Rect& to, const Rect& overshoot, float t) {
  return {tweenPoint(from.origin, to.origin, overshoot.origin, t),
          tweenSize(from.size, to.size, overshoot.size, t)};
}

AffineTransform tweenTransform(const AffineTransform& from, const AffineTransform& to,
                               const AffineTransform& overshoot, float t) {
  return {tweenValue(from.a, to.a, overshoot.a, t),    tweenValue(from.b, to.b, overshoot.b, t),
          tweenValue(from.c, to.c, overshoot.c, t),    tweenValue(from.d, to.d, overshoot.d, t),
          tweenValue(from.tx, to.tx, overshoot.tx, t), tweenValue(from.ty, to.ty, overshoot.ty, t)};
}

bool isKnown(std::int32_t location) {
  return location >= 0 && location <= 4;
}

// Locations 0 and 1 are measured from the left edge, the others from the right, so the small
// avatars follow the right edge. For a width of 320 the x values are -64, 16, 208, 264 and 280.
Point avatarOrigin(std::int32_t location, float width) {
  static constexpr std::array<float, 5> kFromLeft{-64, 16, 112, 56, 40};
  if (!isKnown(location)) return {0, 0};
  const auto offset = kFromLeft[static_cast<std::size_t>(location)];
  return {location < 2 ? offset : width - offset, 16};
}

AffineTransform avatarTransform(std::int32_t location) {
  return location >= 2 && location <= 4
             ? AffineTransform::scale(kSmallAvatarScale, kSmallAvatarScale)
             : AffineTransform::identity();
}

float avatarAlpha(std::int32_t location) {
  return location >= 1 && location <= 3 ? 1 : 0;
}
bool addsAvatar(std::int32_t location) {
  return location >= 1 && location <= 3;
}
float labelX(std::int32_t location) {
  return location == 0 ? 0 : location >= 2 && location <= 4 ? 32 : 16;
}
float labelAlpha(std::int32_t location) {
  return location == 1 ? 1 : 0;
}

// Few profiles leave gaps: two put the other one at the far small place, one shows no others.
std::int32_t avatarLocation(std::int32_t location, std::int32_t profileCount) {
  // With two profiles, locations 1 and 3 hold the same one, so location 2 takes the far place and
  // 3 moves on to 4, where the alpha is 0.
  if (profileCount == 2) {
    if (location == 2) return 3;
    if (location >= 3) return 4;
  }
  if (profileCount == 1 && location >= 2) return 4;
  return location;
}

Rect profileLabelFrame(std::int32_t location, const Rect& bounds) {
  return {labelX(location), bounds.maxY() - 30, bounds.size.width - 66, 20};
}

}  // namespace

VELSideViewCarouselItemTransition::VELSideViewCarouselItemTransition(
    std::weak_ptr<platform::View> containerView, std::weak_ptr<platform::View> backgroundView,
    std::shared_ptr<VELSideViewCarouselItem> item, std::int32_t fromLocation,
    std::int32_t toLocation, std::int32_t overshootLocation)
    : containerView_(std::move(containerView)),
      backgroundView_(std::move(backgroundView)),
      item_(std::move(item)),
      fromLocation_(fromLocation),
      toLocation_(toLocation),
      overshootLocation_(overshootLocation) {}

void VELSideViewCarouselItemTransition::tween(float t) const {
  const auto container = containerView_.lock();
  const auto backgroundContainer = backgroundView_.lock();
  if (!container || !backgroundContainer) return;
  tweenAvatar(t, *container);
  tweenLabels(t, *container);
  tweenBackground(t, *backgroundContainer);
}

void VELSideViewCarouselItemTransition::tweenAvatar(float t, platform::View& container) const {
  const auto count = item_->carouselProfileCount();
  const auto from = avatarLocation(fromLocation_, count);
  const auto to = avatarLocation(toLocation_, count);
  const auto overshoot = avatarLocation(overshootLocation_, count);
  const auto width = container.bounds().size.width;
  auto alpha = tweenValue(avatarAlpha(from), avatarAlpha(to), avatarAlpha(overshoot), t);
  auto position = tweenPoint(avatarOrigin(from, width), avatarOrigin(to, width),
                             avatarOrigin(overshoot, width), t);
  // A disabled item keeps its x and scale but sits 6 lower with no alpha, so an animated change of
  // the flag both fades and slides the avatar.
  if (!item_->enabled()) {
    position.y += 6;
    alpha = 0;
  }
  const auto& avatar = item_->avatarView();
  avatar->setAlpha(alpha);
  avatar->setCenter(position);
  avatar->setTransform(
      tweenTransform(avatarTransform(from), avatarTransform(to), avatarTransform(overshoot), t));
  if (!avatar->superview() && (addsAvatar(from) || addsAvatar(to))) {
    avatar->setBounds({0, 0, kCarouselAvatarSide, kCarouselAvatarSide});
    container.addSubview(avatar);
  }
  // In a one-step turn this raises the avatar travelling between 2 and 3, whichever way it goes;
  // at rest it raises the one at 3.
  const bool toFront = movesToLowerLocation() ? from == 3 : to == 3;
  if (toFront && avatar->superview().get() == &container) container.bringSubviewToFront(*avatar);
}

void VELSideViewCarouselItemTransition::tweenLabels(float t, platform::View& container) const {
  const auto alpha = tweenValue(labelAlpha(fromLocation_), labelAlpha(toLocation_),
                                labelAlpha(overshootLocation_), t);
  const auto bounds = container.bounds();
  const auto frame =
      tweenRect(profileLabelFrame(fromLocation_, bounds), profileLabelFrame(toLocation_, bounds),
                profileLabelFrame(overshootLocation_, bounds), t);
  const auto& profileLabel = item_->profileLabel();
  const auto& nameLabel = item_->nameLabel();
  profileLabel->setAlpha(alpha);
  nameLabel->setAlpha(alpha);
  profileLabel->setFrame(frame);
  // The name label sits directly above the profile label: in a container 100 high they start at 50
  // and 70.
  nameLabel->setFrame(frame.offsetBy(0, -frame.size.height));
  if (fromLocation_ != 1 && toLocation_ != 1) return;
  if (!profileLabel->superview()) container.addSubview(profileLabel);
  if (!nameLabel->superview()) container.addSubview(nameLabel);
}

void VELSideViewCarouselItemTransition::tweenBackground(float t,
                                                        platform::View& backgroundContainer) const {
  const bool lower = movesToLowerLocation();
  // Towards lower locations, the item leaving 1 fades out over an opaque one coming from 2.
  // Towards higher ones, the item arriving from 0 fades in over the opaque one going from 1 to 2.
  const auto alphaAt = [lower](std::int32_t location) -> float {
    return lower ? (location > 0 ? 1 : 0) : (location == 1 || location == 2 ? 1 : 0);
  };
  const auto from = alphaAt(fromLocation_);
  const auto to = alphaAt(toLocation_);
  const auto bounds = backgroundContainer.bounds();
  const auto frameAt = [&bounds](std::int32_t location) {
    return location == 0 ? bounds.offsetBy(-12, 0) : bounds;
  };
  const auto& background = item_->backgroundView();
  // Capped at 1 because an overshoot must not push alpha past its end value, while the frame below
  // does follow the overshoot.
  background->setAlpha(from + std::min(t, 1.0f) * (to - from));
  background->setFrame(
      tweenRect(frameAt(fromLocation_), frameAt(toLocation_), frameAt(overshootLocation_), t));
  if (!background->superview() && (fromLocation_ == 1 || toLocation_ == 1)) {
    backgroundContainer.insertSubview(background, 0);
  }
  // The fading background has to be on top, since the opaque one would hide it.
  const bool toFront = lower ? fromLocation_ == 1 : toLocation_ == 1;
  if (toFront && background->superview().get() == &backgroundContainer) {
    backgroundContainer.bringSubviewToFront(*background);
  }
}
