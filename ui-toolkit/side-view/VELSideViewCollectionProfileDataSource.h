/*
 * Declares the list source for switching accounts, in two fixed sections: profiles first, the
 * manage row after them. The controller relies on that order when it reloads profile rows in
 * section 0.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "ui-toolkit/side-view/VELSideViewCollectionDataSource.h"

// The other profiles and the manage-profiles row.
class VELSideViewCollectionProfileDataSource : public VELSideViewCollectionDataSource {
 public:
  // Used for both kinds of row; the selected profile's row gets 0 instead.
  static constexpr float kRowHeight = 56;
  using VELSideViewCollectionDataSource::VELSideViewCollectionDataSource;

  void registerClassesForCollectionView(platform::CollectionView& collectionView) override;
  // Constant even when the manage row is absent, so the section arithmetic on a mode change does
  // not depend on the delegate.
  std::optional<std::int32_t> numberOfSections(platform::CollectionView&) override { return 2; }
  std::int32_t numberOfItemsInSection(platform::CollectionView& collectionView,
                                      std::int32_t section) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(
      platform::CollectionView& collectionView, const platform::IndexPath& indexPath) override;
  bool didSelectItemAtIndexPath(platform::CollectionView& collectionView,
                                const platform::IndexPath& indexPath) override;
  std::optional<platform::Size> sizeForItemAtIndexPath(
      platform::CollectionView& collectionView, platform::CollectionViewLayout& layout,
      const platform::IndexPath& indexPath) override;
};
