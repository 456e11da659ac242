/*
 * Declares the controller that sits between a profile carousel, a collection view and the app. It
 * answers the collection view as both data source and layout delegate, and it answers the carousel
 * as both profile source and delegate. Each mode has a collection data source of its own, and
 * viewMode_ says which list is current. The app's own sources and delegate are held weakly, so
 * they can vanish between calls, while the selected profile and the content view are held
 * strongly.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/gfx/Point.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/panels/VELPanelViewControllerChild.h"
#include "ui-toolkit/side-view/VELSideViewCarouselViewDelegate.h"
#include "ui-toolkit/side-view/VELSideViewControllerDelegate.h"
#include "ui-toolkit/side-view/VELSideViewItemDataSource.h"
#include "ui-toolkit/side-view/VELSideViewProfileContainerDelegate.h"
#include "ui-toolkit/side-view/VELSideViewProfileDataSource.h"

// Forward declarations are enough because this header uses these types only through references and
// shared_ptr; code that calls their members must include their headers.
class VELSideViewCollectionDataSource;
class VELSideViewContentView;
class VELSideViewProfile;

// The side panel's screen: the profile carousel (or a sign-in header when nobody is signed in)
// over one list that shows either the app's items (mode 0) or the other profiles (mode 1).
// Made with create(). Main thread only.
class VELSideViewController : public platform::ViewController,
                              public VELPanelViewControllerChild,
                              public VELSideViewProfileDataSource,
                              public VELSideViewCarouselViewDelegate,
                              public VELSideViewProfileContainerDelegate,
                              public platform::CollectionViewDataSource,
                              public platform::CollectionViewDelegateFlowLayout {
  // Private, so outside code cannot name the type that the public constructor asks for, which
  // steers construction to create().
  struct PassKey {};

 public:
  static constexpr std::int32_t kViewModeItems = 0;
  static constexpr std::int32_t kViewModeProfiles = 1;
  // Extends the carousel's range of modes, not the list's: sideViewModeForCarouselViewMode(2)
  // gives 0, the items list.
  static constexpr std::int32_t kCarouselViewModeSwitchingDisabled = 2;

  explicit VELSideViewController(PassKey);
  static std::shared_ptr<VELSideViewController> create();

  // Null until a content view has been assigned, since the member starts empty.
  const std::shared_ptr<VELSideViewContentView>& contentView() const { return contentView_; }
  std::int32_t viewMode() const { return viewMode_; }

  // Returns null once the app's source is gone, so test the result. While the caller keeps the
  // pointer, the source stays alive.
  std::shared_ptr<VELSideViewProfileDataSource> profileDataSource() const {
    return profileDataSource_.lock();
  }
  // Stores the reference and reloads nothing. An empty weak_ptr clears it, after which
  // profileDataSource() returns null.
  void setProfileDataSource(std::weak_ptr<VELSideViewProfileDataSource> dataSource) {
    profileDataSource_ = std::move(dataSource);
  }
  std::shared_ptr<VELSideViewItemDataSource> itemDataSource() const {
    return itemDataSource_.lock();
  }
  void setItemDataSource(std::weak_ptr<VELSideViewItemDataSource> dataSource);
  std::shared_ptr<VELSideViewControllerDelegate> delegate() const { return delegate_.lock(); }
  // Replaces the old delegate without telling either one.
  void setDelegate(std::weak_ptr<VELSideViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::shared_ptr<VELSideViewProfile>& selectedProfile() const { return selectedProfile_; }
  void setSelectedProfile(std::shared_ptr<VELSideViewProfile> profile);
  bool disableAccountSwitching() const { return disableAccountSwitching_; }
  void setDisableAccountSwitching(bool disable);

  void selectItemAtIndexPath(std::optional<platform::IndexPath> indexPath);
  // Refers to the member itself, so a later change shows through; copy the path if it has to
  // outlive one.
  const std::optional<platform::IndexPath>& pendingSelectedItemIndexPath() const {
    return pendingSelectedItemIndexPath_;
  }
  void reloadItemData();
  void scrollToItemAtIndexPath(const platform::IndexPath& indexPath, bool animated);

  void switchToViewMode(std::int32_t mode);
  void updateContentViewDisplayOptions();
  void beginSwitchToProfileAtIndex(std::int32_t index, bool notifyDelegateFinished);
  // Only forwards to setSelectedProfile. The profile comes in by value and is moved on, so the
  // caller's own pointer stays valid unless it was moved in.
  void endSwitchToProfile(std::shared_ptr<VELSideViewProfile> profile) {
    setSelectedProfile(std::move(profile));
  }
  void updateMultipleSelectionState();
  void notifyDelegateSwitchingFinished();
  void handleHeaderButtonTapped();

  // Items and profiles carry the same numbers on both sides, 0 and 1, so no translation is needed
  // in this direction.
  static std::int32_t carouselViewModeForSideViewMode(std::int32_t mode) { return mode; }
  // Not a plain inverse: whatever is not 1 becomes 0, so the result is a valid list mode even for
  // the carousel's 2.
  static std::int32_t sideViewModeForCarouselViewMode(std::int32_t mode) {
    return mode == kViewModeProfiles ? kViewModeProfiles : kViewModeItems;
  }
  // Feeds VELSideViewFlowLayout's appear direction: profiles get 0 and slide in from above, items
  // get 1 and slide in from below, so the two lists arrive from opposite sides.
  static std::int32_t appearDirectionForViewMode(std::int32_t mode) {
    return mode == kViewModeProfiles ? 0 : 1;
  }
  // Returns a reference to the member, which may still be null, not a copy. A mode other than 1,
  // such as 2, selects the items source.
  const std::shared_ptr<VELSideViewCollectionDataSource>& collectionDataSourceForViewMode(
      std::int32_t mode) const {
    return mode == kViewModeProfiles ? profileCollectionDataSource_ : itemCollectionDataSource_;
  }

  void loadView() override;

  // Collection view questions go to the current list's data source.
  std::optional<std::int32_t> numberOfSections(platform::CollectionView& collectionView) override;
  std::int32_t numberOfItemsInSection(platform::CollectionView& collectionView,
                                      std::int32_t section) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(
      platform::CollectionView& collectionView, const platform::IndexPath& indexPath) override;
  // The result has two empty states, no value and a null view, so a caller has to test both before
  // using it.
  std::optional<std::shared_ptr<platform::CollectionReusableView>>
  viewForSupplementaryElementOfKind(platform::CollectionView& collectionView, std::string_view kind,
                                    const platform::IndexPath& indexPath) override;
  bool didSelectItemAtIndexPath(platform::CollectionView& collectionView,
                                const platform::IndexPath& indexPath) override;
  bool didDeselectItemAtIndexPath(platform::CollectionView& collectionView,
                                  const platform::IndexPath& indexPath) override;
  std::optional<platform::Size> sizeForItemAtIndexPath(
      platform::CollectionView& collectionView, platform::CollectionViewLayout& layout,
      const platform::IndexPath& indexPath) override;
  std::optional<platform::Size> referenceSizeForHeaderInSection(
      platform::CollectionView& collectionView, platform::CollectionViewLayout& layout,
      std::int32_t section) override;

  // Profiles for the carousel and the profiles list, from the app's profile data source.
  std::int32_t numberOfProfilesInSideViewContainer(platform::Responder& container) override;
  std::shared_ptr<VELSideViewProfile> sideViewContainerProfileAtIndex(
      platform::Responder& container, std::int32_t index) override;

  bool carouselViewWillChangeViewMode(VELSideViewCarouselView& carousel,
                                      std::int32_t mode) override;
  bool carouselViewDidSelectProfile(VELSideViewCarouselView& carousel,
                                    const std::shared_ptr<VELSideViewProfile>& profile,
                                    std::int32_t index) override;
  bool carouselViewDidFinishSelectingProfile(VELSideViewCarouselView& carousel) override;

  void numberOfProfilesChangedForProfileDataSource(
      VELSideViewProfileDataSource& dataSource) override;
  void profileDataSourceDidChangeProfile(VELSideViewProfileDataSource& dataSource,
                                         const std::shared_ptr<VELSideViewProfile>& profile,
                                         std::int32_t index) override;

  bool didHidePanelViewController(VELPanelViewController& panelController,
                                  const std::shared_ptr<platform::ViewController>& panel) override;

 private:
  // An owning pointer to this same object. It can share ownership only when a shared_ptr already
  // holds the controller, as with one from create().
  std::shared_ptr<VELSideViewController> self();
  bool isInItemList(const platform::IndexPath& indexPath);
  // The outgoing source is passed in because, once viewMode_ has changed, looking up the current
  // mode yields only the incoming one.
  void reloadListForModeChange(platform::CollectionView& collectionView,
                               VELSideViewCollectionDataSource& oldSource);

  std::shared_ptr<VELSideViewContentView> contentView_;
  // Has a public getter but no plain setter, since a new mode also calls for a matching list.
  std::int32_t viewMode_ = kViewModeItems;
  // Both lists' sources are owned here, unlike the app's sources below, which are only observed.
  std::shared_ptr<VELSideViewCollectionDataSource> profileCollectionDataSource_;
  std::shared_ptr<VELSideViewCollectionDataSource> itemCollectionDataSource_;
  // Empty means that no selection is waiting, which is different from a path to the first row.
  std::optional<platform::IndexPath> pendingSelectedItemIndexPath_;
  // Unlike the path above, this has no empty state: a stored offset equal to a default Point looks
  // the same as none stored.
  platform::Point pendingItemsContentOffset_;
  bool disableAccountSwitching_ = false;
  // Weak, so an app object that owns this controller and also serves as its source or delegate
  // forms no ownership cycle. Each use has to lock first.
  std::weak_ptr<VELSideViewProfileDataSource> profileDataSource_;
  std::weak_ptr<VELSideViewItemDataSource> itemDataSource_;
  std::weak_ptr<VELSideViewControllerDelegate> delegate_;
  // Strong, so the selected profile outlives its removal from the app's data source.
  std::shared_ptr<VELSideViewProfile> selectedProfile_;
};
