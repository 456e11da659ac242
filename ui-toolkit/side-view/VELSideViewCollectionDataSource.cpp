/*
 * Creates the profile list's or the item list's source and returns it as the common base type, so
 * the controller can swap lists without knowing the concrete classes, which are included here
 * alone.
 */
#include "ui-toolkit/side-view/VELSideViewCollectionDataSource.h"

#include "ui-toolkit/side-view/VELSideViewCollectionItemDataSource.h"
#include "ui-toolkit/side-view/VELSideViewCollectionProfileDataSource.h"

std::shared_ptr<VELSideViewCollectionDataSource>
VELSideViewCollectionDataSource::profileDataSourceWithSideViewController(
    std::weak_ptr<VELSideViewController> controller) {
  return std::make_shared<VELSideViewCollectionProfileDataSource>(std::move(controller));
}

std::shared_ptr<VELSideViewCollectionDataSource>
VELSideViewCollectionDataSource::itemDataSourceWithSideViewController(
    std::weak_ptr<VELSideViewController> controller) {
  return std::make_shared<VELSideViewCollectionItemDataSource>(std::move(controller));
}
