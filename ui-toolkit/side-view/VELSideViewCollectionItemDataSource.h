/*
 * Declares the list source for the app's items, grouped into sections that may carry titles. It
 * keeps no state of its own beyond the inherited controller pointer, so changed data shows up as
 * soon as the collection view is reloaded.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "ui-toolkit/side-view/VELSideViewCollectionDataSource.h"

class VELSideViewSection;

// The app's items, in the app's sections.
class VELSideViewCollectionItemDataSource : public VELSideViewCollectionDataSource {
 public:
  static constexpr float kTitledHeaderHeight = 48;
  // Not zero, so an untitled section still gets a header view and stands slightly apart from the
  // one before it.
  static constexpr float kUntitledHeaderHeight = 8;
  using VELSideViewCollectionDataSource::VELSideViewCollectionDataSource;

  // Must run before the first cell or header is requested. The controller does it for both of its
  // sources while loading the view.
  void registerClassesForCollectionView(platform::CollectionView& collectionView) override;
  std::optional<std::int32_t> numberOfSections(platform::CollectionView& collectionView) override;
  std::int32_t numberOfItemsInSection(platform::CollectionView& collectionView,
                                      std::int32_t section) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(
      platform::CollectionView& collectionView, const platform::IndexPath& indexPath) override;
  std::optional<std::shared_ptr<platform::CollectionReusableView>>
  viewForSupplementaryElementOfKind(platform::CollectionView& collectionView, std::string_view kind,
                                    const platform::IndexPath& indexPath) override;
  // Answers true in each case, even when there is no delegate to tell.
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

 private:
  // Null when the controller, the source or the section is missing, so callers can test one value.
  std::shared_ptr<VELSideViewSection> sectionAt(std::int32_t index) const;
};
