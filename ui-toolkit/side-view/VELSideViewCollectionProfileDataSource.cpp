/*
 * Fills the profiles list: section 0 has a row per profile and section 1 holds the manage-profiles
 * row when the delegate supports it. Counts and profiles come through the controller, which passes
 * the questions on to the app's profile source. A tapped row goes back to the controller as a
 * profile switch or to its delegate as a request to manage profiles.
 */
#include "ui-toolkit/side-view/VELSideViewCollectionProfileDataSource.h"

#include "ui-toolkit/side-view/VELSideViewController.h"
#include "ui-toolkit/side-view/VELSideViewManageProfilesCell.h"
#include "ui-toolkit/side-view/VELSideViewProfile.h"
#include "ui-toolkit/side-view/VELSideViewProfileCell.h"

namespace {

constexpr std::string_view kProfileCellIdentifier = "VELProfileCell";
constexpr std::string_view kManageProfilesCellIdentifier = "VELManageProfileCellReuseID";

}  // namespace

void VELSideViewCollectionProfileDataSource::registerClassesForCollectionView(
    platform::CollectionView& collectionView) {
  collectionView.registerClass(VELSideViewProfileCellClass::shared(),
                               std::string(kProfileCellIdentifier));
  collectionView.registerClass(VELSideViewManageProfilesCellClass::shared(),
                               std::string(kManageProfilesCellIdentifier));
}

std::int32_t VELSideViewCollectionProfileDataSource::numberOfItemsInSection(
    platform::CollectionView&, std::int32_t section) {
  const auto controller = sideViewController();
  if (!controller) return 0;
  // The selected profile is counted as well. Its row is hidden by height in
  // sizeForItemAtIndexPath(), not by leaving it out.
  if (section == 0) return controller->numberOfProfilesInSideViewContainer(*controller);
  const auto delegate = controller->delegate();
  // The section exists either way and simply has no rows when the delegate offers no
  // manage-profiles view.
  return section == 1 && delegate && delegate->implementsShowManageProfilesView() ? 1 : 0;
}

std::shared_ptr<platform::CollectionViewCell>
VELSideViewCollectionProfileDataSource::cellForItemAtIndexPath(
    platform::CollectionView& collectionView, const platform::IndexPath& indexPath) {
  if (indexPath.section == 0) {
    auto cell = std::static_pointer_cast<VELSideViewProfileCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(
            kProfileCellIdentifier, platform::IndexPath::forItem(indexPath.item(), 0)));
    const auto controller = sideViewController();
    if (const auto profile =
            controller ? controller->sideViewContainerProfileAtIndex(*controller, indexPath.item())
                       : nullptr) {
      cell->setProfileImage(profile->sideViewProfileImage());
      cell->setEmail(profile->sideViewProfileEmail());
    }
    return cell;
  }
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(
      kManageProfilesCellIdentifier, platform::IndexPath::forItem(0, 1));
  cell->setAccessibilityIdentifier("VELSidePanelManageAccountsButtonAccessibilityIdentifier");
  return cell;
}

bool VELSideViewCollectionProfileDataSource::didSelectItemAtIndexPath(
    platform::CollectionView& collectionView, const platform::IndexPath& indexPath) {
  // Rows act as buttons, so the highlight is cleared at once. It has to come before the switch,
  // which may replace this list with the items and make the path refer to something else.
  collectionView.deselectItemAtIndexPath(indexPath, true);
  const auto controller = sideViewController();
  if (!controller) return true;
  if (indexPath.section == 0) {
    // Passes true because no carousel callback will announce the end of a switch started from this
    // list. The carousel passes false and reports its own finish.
    controller->beginSwitchToProfileAtIndex(indexPath.item(), true);
  } else if (indexPath.section == 1) {
    if (const auto delegate = controller->delegate()) delegate->showManageProfilesView(*controller);
  }
  return true;
}

std::optional<platform::Size> VELSideViewCollectionProfileDataSource::sizeForItemAtIndexPath(
    platform::CollectionView& collectionView, platform::CollectionViewLayout&,
    const platform::IndexPath& indexPath) {
  const auto width = collectionView.bounds().width();
  const auto controller = sideViewController();
  // The manage row keeps its full height, and with nobody selected no profile row has a reason to
  // collapse.
  if (indexPath.section != 0 || !controller || !controller->selectedProfile()) {
    return platform::Size{width, kRowHeight};
  }
  // The selected profile is in the carousel; its row collapses.
  const auto profile = controller->sideViewContainerProfileAtIndex(*controller, indexPath.item());
  // Compared by ID, not by pointer, so a new object for the same account still matches.
  const bool selected =
      profile && profile->sideViewProfileID() == controller->selectedProfile()->sideViewProfileID();
  // With three profiles and the second one selected the heights are 56, 0 and 56. Keeping the flat
  // row means a row's item number is also the profile's index, which the tap handler relies on.
  return platform::Size{width, selected ? 0.0f : kRowHeight};
}
