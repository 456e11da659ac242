/*
 * Takes the base flow layout's starting attributes for appearing items and headers and passes them
 * through one helper, which shifts and hides them so that the insert animation has somewhere to
 * come from.
 */
#include "ui-toolkit/side-view/VELSideViewFlowLayout.h"

#include "platform/ui/CollectionViewLayoutAttributes.h"

// Changes the given attributes in place and returns the same object. With center.y at 100 the
// distance is 0.18 * 100 + 5 = 23, so direction 0 starts at 77 and any other at 123.
std::shared_ptr<platform::CollectionViewLayoutAttributes> VELSideViewFlowLayout::slid(
    std::shared_ptr<platform::CollectionViewLayoutAttributes> attributes) const {
  // A null from the base layout is passed on.
  if (!attributes) return nullptr;
  auto center = attributes->center();
  const float distance = 0.18f * center.y + 5;
  center.y += appearDirection_ != 0 ? distance : -distance;
  attributes->setCenter(center);
  attributes->setAlpha(0);
  return attributes;
}

std::shared_ptr<platform::CollectionViewLayoutAttributes>
VELSideViewFlowLayout::initialLayoutAttributesForAppearingItemAtIndexPath(
    const platform::IndexPath& indexPath) const {
  return slid(
      CollectionViewFlowLayout::initialLayoutAttributesForAppearingItemAtIndexPath(indexPath));
}

std::shared_ptr<platform::CollectionViewLayoutAttributes>
VELSideViewFlowLayout::initialLayoutAttributesForAppearingSupplementaryElementOfKind(
    std::string_view kind, const platform::IndexPath& indexPath) const {
  return slid(
      CollectionViewFlowLayout::initialLayoutAttributesForAppearingSupplementaryElementOfKind(
          kind, indexPath));
}
