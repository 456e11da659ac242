/*
 * Builds a fresh image view per call, sized to its image, because a view has only one superview.
 */
#include "ui-toolkit/table/VELDisclosureAccessoryView.h"

#include "ui-toolkit/common/VELResources.h"

std::shared_ptr<VELDisclosureAccessoryView> VELDisclosureAccessoryView::accessoryView() {
  auto view = platform::View::make<VELDisclosureAccessoryView>();
  view->setImage(VELResources::sharedInstance()->cellDisclosureAccessoryImage());
  view->sizeToFit();
  return view;
}
