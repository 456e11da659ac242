/*
 * Holds the fixed ends of one item's move, so a drag or an animation can call tween() again and
 * again with a new t. Each call works from those ends and the containers' bounds at that moment,
 * not from the previous t.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/View.h"
#include "ui-toolkit/side-view/VELSideViewCarouselItem.h"

// Places one carousel item between two locations (and on towards an overshoot location) by a
// single percentage: 0 at `fromLocation`, 1 at `toLocation`, beyond 1 towards the overshoot.
class VELSideViewCarouselItemTransition {
 public:
  // `item` must not be null, as tween() uses it unchecked. The views are held weakly, and once
  // either is gone tween() does nothing.
  VELSideViewCarouselItemTransition(std::weak_ptr<platform::View> containerView,
                                    std::weak_ptr<platform::View> backgroundView,
                                    std::shared_ptr<VELSideViewCarouselItem> item,
                                    std::int32_t fromLocation, std::int32_t toLocation,
                                    std::int32_t overshootLocation);

  const std::shared_ptr<VELSideViewCarouselItem>& item() const { return item_; }
  std::int32_t fromLocation() const { return fromLocation_; }
  std::int32_t toLocation() const { return toLocation_; }
  std::int32_t overshootLocation() const { return overshootLocation_; }

  void tween(float t) const;

 private:
  void tweenAvatar(float t, platform::View& container) const;
  void tweenLabels(float t, platform::View& container) const;
  void tweenBackground(float t, platform::View& backgroundContainer) const;
  // False for a move that stays in place, which therefore stacks like a move to higher locations.
  bool movesToLowerLocation() const { return toLocation_ < fromLocation_; }

  std::weak_ptr<platform::View> containerView_;
  std::weak_ptr<platform::View> backgroundView_;
  std::shared_ptr<VELSideViewCarouselItem> item_;
  std::int32_t fromLocation_;
  std::int32_t toLocation_;
  std::int32_t overshootLocation_;
};
