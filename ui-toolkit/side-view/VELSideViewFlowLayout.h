#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/ui/CollectionViewFlowLayout.h"

// The side view's list layout. Items and headers of a new list fade in and slide from above
// (appearDirection 0) or below (anything else), further the lower they sit.
class VELSideViewFlowLayout : public platform::CollectionViewFlowLayout {
 public:
  std::int32_t appearDirection() const { return appearDirection_; }
  void setAppearDirection(std::int32_t direction) { appearDirection_ = direction; }

  std::shared_ptr<platform::CollectionViewLayoutAttributes>
  initialLayoutAttributesForAppearingItemAtIndexPath(
      const platform::IndexPath& indexPath) const override;
  std::shared_ptr<platform::CollectionViewLayoutAttributes>
  initialLayoutAttributesForAppearingSupplementaryElementOfKind(
      std::string_view kind, const platform::IndexPath& indexPath) const override;

 private:
  std::shared_ptr<platform::CollectionViewLayoutAttributes> slid(
      std::shared_ptr<platform::CollectionViewLayoutAttributes> attributes) const;

  std::int32_t appearDirection_ = 0;
};
