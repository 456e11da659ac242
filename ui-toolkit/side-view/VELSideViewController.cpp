/*
 * Runs one collection view that shows either the app's items or the profiles, and keeps the
 * carousel in step with it. viewMode_ picks the source that answers each collection view question,
 * so it changes together with a reload of the sections. A selection or scroll position that
 * belongs to the item list is kept aside while the profiles are shown or the view is not loaded.
 * Profile choices from the carousel and from the list meet in beginSwitchToProfileAtIndex(), where
 * the delegate may take over and finish later.
 */
#include "ui-toolkit/side-view/VELSideViewController.h"

#include <algorithm>
#include <set>

#include "platform/gfx/Color.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "ui-toolkit/side-view/VELSideViewCollectionDataSource.h"
#include "ui-toolkit/side-view/VELSideViewContentView.h"
#include "ui-toolkit/side-view/VELSideViewProfile.h"

namespace {

// The end is excluded: 1 to 3 gives {1, 2}, and equal bounds give an empty set.
std::set<std::int32_t> sectionRange(std::int32_t from, std::int32_t to) {
  std::set<std::int32_t> sections;
  for (auto section = from; section < to; ++section) sections.insert(section);
  return sections;
}

}  // namespace

VELSideViewController::VELSideViewController(PassKey) {}

// The sources need a weak pointer to the controller, which can be had once a shared pointer owns
// it. They are therefore made here and not in the constructor.
std::shared_ptr<VELSideViewController> VELSideViewController::create() {
  auto controller = std::make_shared<VELSideViewController>(PassKey{});
  controller->profileCollectionDataSource_ =
      VELSideViewCollectionDataSource::profileDataSourceWithSideViewController(controller);
  controller->itemCollectionDataSource_ =
      VELSideViewCollectionDataSource::itemDataSourceWithSideViewController(controller);
  return controller;
}

// The inherited shared_from_this() returns a base type; the cast brings back this class while
// sharing the same ownership.
std::shared_ptr<VELSideViewController> VELSideViewController::self() {
  return std::static_pointer_cast<VELSideViewController>(shared_from_this());
}

void VELSideViewController::loadView() {
  const auto me = self();
  // Starts with an empty frame and takes its real size later through the flexible mask.
  contentView_ = platform::View::make<VELSideViewContentView>(platform::Rect{});
  contentView_->setBackgroundColor(platform::Color::white(1));
  contentView_->setAutoresizesSubviews(true);
  contentView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                    platform::AutoresizingFlexibleHeight);
  const auto& collectionView = contentView_->collectionView();
  // The aliasing constructor yields a pointer to the interface part of this object that shares the
  // controller's ownership count. A new shared_ptr made from plain this would start a second count
  // and free the controller twice.
  collectionView->setDelegate(std::shared_ptr<platform::CollectionViewDelegate>(me, this));
  collectionView->setDataSource(std::shared_ptr<platform::CollectionViewDataSource>(me, this));
  // Calls made before the view existed could not set the flag on a collection view, so it is
  // brought up to date here.
  updateMultipleSelectionState();
  // Both lists share this collection view, so both sets of cells are registered up front and a
  // mode switch needs no further setup.
  profileCollectionDataSource_->registerClassesForCollectionView(*collectionView);
  itemCollectionDataSource_->registerClassesForCollectionView(*collectionView);
  const auto& carousel = contentView_->carouselView();
  carousel->setDataSource(std::shared_ptr<VELSideViewProfileDataSource>(me, this));
  carousel->setDelegate(std::shared_ptr<VELSideViewCarouselViewDelegate>(me, this));
  collectionView->reloadData();
  // Follows the setting of the data source and comes before the selection, so the carousel has its
  // profiles when it is asked to select one.
  carousel->reloadData();
  carousel->setSelectedProfile(selectedProfile_);
  // The button belongs to the view this controller owns. A strong capture in its handler would
  // keep the controller alive through its own view.
  const std::weak_ptr<VELSideViewController> weak = me;
  contentView_->signInButton()->addHandler(
      [weak](platform::Control&) {
        if (const auto controller = weak.lock()) controller->handleHeaderButtonTapped();
      },
      platform::ControlEventTouchUpInside);
  // A profile may have been set before loading, when there was no content view to switch between
  // carousel and sign-in header.
  updateContentViewDisplayOptions();
  setView(contentView_);
  // A selection made before the view existed is applied to the first list shown.
  if (pendingSelectedItemIndexPath_) selectItemAtIndexPath(pendingSelectedItemIndexPath_);
}

void VELSideViewController::setItemDataSource(std::weak_ptr<VELSideViewItemDataSource> dataSource) {
  // Compared before the member is overwritten. An expired reference locks to null and so counts as
  // equal to having no source.
  const bool changed = dataSource.lock() != itemDataSource_.lock();
  itemDataSource_ = std::move(dataSource);
  // Whether several items may be selected depends on what the source implements. The list itself
  // is not reloaded; reloadItemData() does that.
  if (changed) updateMultipleSelectionState();
}

void VELSideViewController::setSelectedProfile(std::shared_ptr<VELSideViewProfile> profile) {
  selectedProfile_ = std::move(profile);
  if (contentView_) contentView_->carouselView()->setSelectedProfile(selectedProfile_, true);
  // A null profile brings up the sign-in header in place of the carousel.
  updateContentViewDisplayOptions();
  // Choosing a profile also closes the profiles list.
  switchToViewMode(kViewModeItems);
}

void VELSideViewController::setDisableAccountSwitching(bool disable) {
  if (disable == disableAccountSwitching_) return;
  disableAccountSwitching_ = disable;
  if (!disable) return;
  switchToViewMode(kViewModeItems);
  if (contentView_) contentView_->carouselView()->setViewMode(kCarouselViewModeSwitchingDisabled);
}

bool VELSideViewController::isInItemList(const platform::IndexPath& indexPath) {
  // Without a view there is no collection view to count with, so the path is accepted for now.
  // loadView() passes it through selectItemAtIndexPath() again, which then checks it properly.
  if (!contentView_) return true;
  auto& collectionView = *contentView_->collectionView();
  // Asked directly, not through the controller's own forwarding methods, which would count
  // profiles while that list is showing.
  auto& items = *itemCollectionDataSource_;
  const auto sections = items.numberOfSections(collectionView).value_or(1);
  return indexPath.section >= 0 && indexPath.section < sections && indexPath.item() >= 0 &&
         indexPath.item() < items.numberOfItemsInSection(collectionView, indexPath.section);
}

void VELSideViewController::selectItemAtIndexPath(std::optional<platform::IndexPath> indexPath) {
  // Each call replaces the remembered path, and an empty one forgets it. An empty path does not
  // clear a selection already on screen.
  pendingSelectedItemIndexPath_ = indexPath;
  // Checked against the item list even while the profiles are shown: the path is for the items.
  if (indexPath && !isInItemList(*indexPath)) pendingSelectedItemIndexPath_.reset();
  // If the items are not on screen the path stays pending. The end of loadView() or of the switch
  // back to the items picks it up.
  if (viewMode_ != kViewModeItems || !contentView_ || !pendingSelectedItemIndexPath_) return;
  contentView_->collectionView()->selectItemAtIndexPath(*pendingSelectedItemIndexPath_, true,
                                                        platform::CollectionViewScrollPositionNone);
  // Cleared once applied, so a later mode switch does not bring back an old choice.
  pendingSelectedItemIndexPath_.reset();
}

void VELSideViewController::reloadItemData() {
  // Nothing is lost by skipping this in profiles mode, because switching back reloads or inserts
  // each item section.
  if (viewMode_ == kViewModeItems && contentView_) contentView_->collectionView()->reloadData();
}

void VELSideViewController::scrollToItemAtIndexPath(const platform::IndexPath& indexPath,
                                                    bool animated) {
  // Unlike a selection, a scroll request that arrives while the items are not shown is dropped and
  // not remembered.
  if (viewMode_ != kViewModeItems || !contentView_) return;
  contentView_->collectionView()->scrollToItemAtIndexPath(
      indexPath, platform::CollectionViewScrollPositionCenteredVertically, animated);
}

void VELSideViewController::switchToViewMode(std::int32_t mode) {
  if (disableAccountSwitching_) {
    if (contentView_) contentView_->carouselView()->setViewMode(kCarouselViewModeSwitchingDisabled);
    return;
  }
  if (mode == viewMode_) return;
  if (!contentView_) {
    // Nothing on screen yet: the mode is simply taken.
    viewMode_ = mode;
    updateMultipleSelectionState();
    return;
  }
  const auto collectionView = contentView_->collectionView();
  // Saved before the batch update replaces the sections. One path is kept even if several items
  // are selected; when the source tracks selection itself, returning to the items discards the
  // path and the cells restore their own state.
  if (viewMode_ == kViewModeItems) {
    const auto selected = collectionView->indexPathsForSelectedItems();
    pendingSelectedItemIndexPath_ =
        selected.empty() ? std::nullopt : std::optional<platform::IndexPath>(selected.front());
    pendingItemsContentOffset_ = collectionView->contentOffset();
  }
  // The completion runs after the animation, by which time the controller may have been released.
  const std::weak_ptr<VELSideViewController> weak = self();
  collectionView->performBatchUpdates(
      [this, mode, &collectionView] {
        // Fetched before viewMode_ changes, since the lookup goes by mode and the old section
        // count is still needed. The mode itself changes inside the update block because the
        // collection view compares its counts before and after the block with the inserts and
        // deletes made there.
        const auto oldSource = collectionDataSourceForViewMode(viewMode_);
        viewMode_ = mode;
        updateMultipleSelectionState();
        contentView_->carouselView()->setViewMode(carouselViewModeForSideViewMode(mode));
        contentView_->collectionViewLayout()->setAppearDirection(appearDirectionForViewMode(mode));
        reloadListForModeChange(*collectionView, *oldSource);
        // Returning to the items restores the place where the user left them, while the profiles
        // start from the top.
        collectionView->setContentOffset(mode == kViewModeItems ? pendingItemsContentOffset_
                                                                : platform::Point{});
      },
      [weak](bool) {
        const auto controller = weak.lock();
        // The mode may have changed again during the animation. A pending path belongs to the
        // items and must not be applied to profile rows.
        if (!controller || controller->viewMode_ != kViewModeItems) return;
        if (const auto pending = controller->pendingSelectedItemIndexPath_) {
          controller->selectItemAtIndexPath(pending);
        }
      });
}

// Turns one list into the other by comparing section counts. Going from 4 item sections to 2
// profile sections deletes {2, 3} and reloads {0, 1}; going back inserts {2, 3} and reloads {0,
// 1}. Call it inside a batch update and after viewMode_ has changed, because the new count is
// looked up by mode.
void VELSideViewController::reloadListForModeChange(platform::CollectionView& collectionView,
                                                    VELSideViewCollectionDataSource& oldSource) {
  const auto oldCount = oldSource.numberOfSections(collectionView).value_or(1);
  const auto newCount =
      collectionDataSourceForViewMode(viewMode_)->numberOfSections(collectionView).value_or(1);
  const auto common = std::min(oldCount, newCount);
  if (oldCount > newCount) collectionView.deleteSections(sectionRange(newCount, oldCount));
  if (newCount > oldCount) collectionView.insertSections(sectionRange(oldCount, newCount));
  // Sections present in both lists still hold different rows, so they have to be reloaded. With
  // none in common there is nothing to reload.
  if (common > 0) collectionView.reloadSections(sectionRange(0, common));
}

void VELSideViewController::updateContentViewDisplayOptions() {
  if (!contentView_) return;
  // The title matters when the sign-in header is about to show. If the delegate is missing or
  // gives no title, the button keeps the one it has.
  if (!selectedProfile_) {
    if (const auto delegate = delegate_.lock()) {
      if (auto title = delegate->signInButtonTitle(*this)) {
        contentView_->signInButton()->setTitle(std::move(title), platform::ControlStateNormal);
      }
    }
  }
  contentView_->setDisplayOptions(selectedProfile_ ? VELSideViewContentView::kShowCarousel
                                                   : VELSideViewContentView::kShowSignInHeader);
}

void VELSideViewController::beginSwitchToProfileAtIndex(std::int32_t index,
                                                        bool notifyDelegateFinished) {
  const auto profile = sideViewContainerProfileAtIndex(*this, index);
  // Picking the profile already selected ends here, without asking the delegate or reporting a
  // finished switch.
  if (profile == selectedProfile_) return;
  // Blocks further taps until the completion runs, so a second switch cannot start from this view.
  // viewIfLoaded() avoids loading the view just for this.
  if (const auto view = viewIfLoaded()) view->setUserInteractionEnabled(false);
  const std::weak_ptr<VELSideViewController> weak = self();
  // Runs now or much later, depending on the delegate. A failed switch leaves the selection as it
  // was, but still restores interaction and, if asked for, still reports the end.
  auto completion = [weak, profile, notifyDelegateFinished](bool success) {
    const auto controller = weak.lock();
    if (!controller) return;
    if (success) controller->endSwitchToProfile(profile);
    if (const auto view = controller->viewIfLoaded()) view->setUserInteractionEnabled(true);
    if (notifyDelegateFinished) controller->notifyDelegateSwitchingFinished();
  };
  // Closes the profiles list before the delegate is asked, so a slow switch is waited out with the
  // items showing.
  if (viewMode_ != kViewModeItems) switchToViewMode(kViewModeItems);
  const auto delegate = delegate_.lock();
  // A delegate that returns true takes charge of the completion and has to call it, or the view
  // stays unresponsive. Returning false, or having no delegate, completes the switch at once as a
  // success.
  if (!delegate || !delegate->requestedSwitchToProfile(*this, profile, index, completion)) {
    completion(true);
  }
}

// Multiple selection is allowed for the item list when its source can say which items are
// selected. It has to be recomputed whenever the mode or the item source changes.
void VELSideViewController::updateMultipleSelectionState() {
  const auto items = itemDataSource_.lock();
  const bool allowed =
      viewMode_ == kViewModeItems && items && items->implementsIsItemSelectedAtIndexPath();
  if (contentView_) contentView_->collectionView()->setAllowsMultipleSelection(allowed);
  // Such a source decides the selection cell by cell, so a remembered path would compete with it.
  if (allowed) pendingSelectedItemIndexPath_.reset();
}

void VELSideViewController::notifyDelegateSwitchingFinished() {
  if (const auto delegate = delegate_.lock()) delegate->didFinishSwitchingProfile(*this);
}

void VELSideViewController::handleHeaderButtonTapped() {
  if (const auto delegate = delegate_.lock()) delegate->showSignInView(*this);
}

// This and the forwarding methods below look up the source by viewMode_ on each call. Changing the
// mode without updating the collection view would leave it holding paths from one list while the
// other answers.
std::optional<std::int32_t> VELSideViewController::numberOfSections(
    platform::CollectionView& collectionView) {
  return collectionDataSourceForViewMode(viewMode_)->numberOfSections(collectionView).value_or(0);
}

std::int32_t VELSideViewController::numberOfItemsInSection(platform::CollectionView& collectionView,
                                                           std::int32_t section) {
  return collectionDataSourceForViewMode(viewMode_)->numberOfItemsInSection(collectionView,
                                                                            section);
}

std::shared_ptr<platform::CollectionViewCell> VELSideViewController::cellForItemAtIndexPath(
    platform::CollectionView& collectionView, const platform::IndexPath& indexPath) {
  return collectionDataSourceForViewMode(viewMode_)->cellForItemAtIndexPath(collectionView,
                                                                            indexPath);
}

std::optional<std::shared_ptr<platform::CollectionReusableView>>
VELSideViewController::viewForSupplementaryElementOfKind(platform::CollectionView& collectionView,
                                                         std::string_view kind,
                                                         const platform::IndexPath& indexPath) {
  return collectionDataSourceForViewMode(viewMode_)->viewForSupplementaryElementOfKind(
      collectionView, kind, indexPath);
}

bool VELSideViewController::didSelectItemAtIndexPath(platform::CollectionView& collectionView,
                                                     const platform::IndexPath& indexPath) {
  return collectionDataSourceForViewMode(viewMode_)->didSelectItemAtIndexPath(collectionView,
                                                                              indexPath);
}

bool VELSideViewController::didDeselectItemAtIndexPath(platform::CollectionView& collectionView,
                                                       const platform::IndexPath& indexPath) {
  return collectionDataSourceForViewMode(viewMode_)->didDeselectItemAtIndexPath(collectionView,
                                                                                indexPath);
}

std::optional<platform::Size> VELSideViewController::sizeForItemAtIndexPath(
    platform::CollectionView& collectionView, platform::CollectionViewLayout& layout,
    const platform::IndexPath& indexPath) {
  return collectionDataSourceForViewMode(viewMode_)
      ->sizeForItemAtIndexPath(collectionView, layout, indexPath)
      .value_or(platform::Size{});
}

std::optional<platform::Size> VELSideViewController::referenceSizeForHeaderInSection(
    platform::CollectionView& collectionView, platform::CollectionViewLayout& layout,
    std::int32_t section) {
  // The profiles source does not supply header sizes itself. An empty answer becomes a zero size,
  // which means no header.
  return collectionDataSourceForViewMode(viewMode_)
      ->referenceSizeForHeaderInSection(collectionView, layout, section)
      .value_or(platform::Size{});
}

// The controller acts as the carousel's profile source and passes the question on with itself as
// the asker, so the app's source sees one caller whichever view wanted to know. Without a source
// the count is 0.
std::int32_t VELSideViewController::numberOfProfilesInSideViewContainer(platform::Responder&) {
  const auto profiles = profileDataSource_.lock();
  return profiles ? profiles->numberOfProfilesInSideViewContainer(*this) : 0;
}

std::shared_ptr<VELSideViewProfile> VELSideViewController::sideViewContainerProfileAtIndex(
    platform::Responder&, std::int32_t index) {
  const auto profiles = profileDataSource_.lock();
  return profiles ? profiles->sideViewContainerProfileAtIndex(*this, index) : nullptr;
}

bool VELSideViewController::carouselViewWillChangeViewMode(VELSideViewCarouselView&,
                                                           std::int32_t mode) {
  // Changing mode also calls the carousel's setViewMode(), so a request that came from the
  // carousel returns to it as the new mode.
  switchToViewMode(sideViewModeForCarouselViewMode(mode));
  return true;
}

bool VELSideViewController::carouselViewDidSelectProfile(VELSideViewCarouselView&,
                                                         const std::shared_ptr<VELSideViewProfile>&,
                                                         std::int32_t index) {
  // Only the index is used, and the profile is looked up again from it. Passing false avoids a
  // double notice, because the carousel reports the end through
  // carouselViewDidFinishSelectingProfile().
  beginSwitchToProfileAtIndex(index, false);
  return true;
}

bool VELSideViewController::carouselViewDidFinishSelectingProfile(VELSideViewCarouselView&) {
  notifyDelegateSwitchingFinished();
  return true;
}

void VELSideViewController::numberOfProfilesChangedForProfileDataSource(
    VELSideViewProfileDataSource&) {
  // Done first so that the carousel or sign-in header matches the current selection before either
  // list is touched.
  updateContentViewDisplayOptions();
  if (!selectedProfile_) {
    // With nobody selected the sign-in header is on top, and the profiles list has no place below
    // it.
    switchToViewMode(kViewModeItems);
  } else if (viewMode_ == kViewModeProfiles && contentView_) {
    // Profiles live in section 0; the manage row in section 1 does not depend on their number.
    contentView_->collectionView()->reloadSections({0});
  }
  if (contentView_) contentView_->carouselView()->reloadData();
}

void VELSideViewController::profileDataSourceDidChangeProfile(
    VELSideViewProfileDataSource&, const std::shared_ptr<VELSideViewProfile>& profile,
    std::int32_t index) {
  // The index is checked against the current count, since reloading a row that no longer exists is
  // an error in a collection view.
  if (index < 0 || index >= numberOfProfilesInSideViewContainer(*this) || !contentView_) return;
  if (viewMode_ == kViewModeProfiles) {
    contentView_->collectionView()->reloadItemsAtIndexPaths(
        {platform::IndexPath::forItem(index, 0)});
  }
  // The carousel shows profiles in either mode, so it is refreshed even when the list is showing
  // items.
  if (profile) contentView_->carouselView()->reloadProfile(*profile);
}

bool VELSideViewController::didHidePanelViewController(
    VELPanelViewController&, const std::shared_ptr<platform::ViewController>&) {
  // Resets the list while the panel is out of sight, so it opens on the items next time.
  switchToViewMode(kViewModeItems);
  return true;
}
