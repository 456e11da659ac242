/*
 * Makes the row object for a section heading: a text object whose constructor swaps in the
 * heading's font and text colour from the shared resources. Its contentViewClass names the view
 * class paired with it, so the rest of its behaviour comes from the base.
 */
#include "ui-toolkit/content-views/VELSectionHeaderContentViewObject.h"

#include <utility>

#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/content-views/VELSectionHeaderContentView.h"

VELSectionHeaderContentViewObject::VELSectionHeaderContentViewObject(
    std::optional<std::string> title, std::optional<std::string> subtitle,
    std::shared_ptr<const platform::Image> image, std::uint64_t accessibilityTraits)
    : VELTextContentViewObject(std::move(title), std::move(subtitle), std::move(image),
                               accessibilityTraits) {
  // The base constructor has already set the dark text colour, which this replaces; the detail
  // colour stays as the base set it.
  const auto resources = VELResources::sharedInstance();
  setTextColor(resources->lightTextColor());
  setTextFont(resources->cardHeaderFont());
}

const LMClass& VELSectionHeaderContentViewObject::classObject() {
  static const LMClass cls("VELSectionHeaderContentViewObject",
                           &VELTextContentViewObject::classObject());
  return cls;
}

const VELContentViewClass& VELSectionHeaderContentViewObject::contentViewClass() const {
  return VELSectionHeaderContentViewClass::shared();
}
