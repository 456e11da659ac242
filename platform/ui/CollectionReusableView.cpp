/*
 * Supplies the shared metadata object for reusable views and makes plain instances when no
 * subclass overrides makeView.
 */
#include "platform/ui/CollectionReusableView.h"

namespace platform {

const CollectionReusableViewClass& CollectionReusableViewClass::shared() {
  static const CollectionReusableViewClass metadata;
  return metadata;
}

std::shared_ptr<CollectionReusableView> CollectionReusableViewClass::makeView(
    const Rect& frame) const {
  return View::make<CollectionReusableView>(frame);
}

}  // namespace platform
