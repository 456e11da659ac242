#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMMutableCollectionViewModel.h"
#include "loom/LMSectionedEntry.h"
#include "ui-toolkit/collection/VELCollectionViewDataSource.h"

// A collection model for the column layout: each marker stands alone in an untitled section,
// and titles become header cards at the top of an untitled section.
class VELCollectionViewColumnModel : public LMMutableCollectionViewModel,
                                     public VELCollectionViewDataSource {
 public:
  // Makes the header card object shown for a section title.
  using HeaderObjectMaker = std::function<LMObjectPtr(const std::string& title)>;
  // A section header content view object of the title.
  static HeaderObjectMaker sectionHeaderObjectMaker();

  // Every card in a section of its own.
  static std::shared_ptr<VELCollectionViewColumnModel> withCardArray(
      const LMSectionedArray& cards, std::weak_ptr<LMCollectionViewModelDelegate> delegate,
      const HeaderObjectMaker& makeHeader = sectionHeaderObjectMaker());
  VELCollectionViewColumnModel(const LMSectionedArray& sectionedArray,
                               std::weak_ptr<LMCollectionViewModelDelegate> delegate,
                               const HeaderObjectMaker& makeHeader = sectionHeaderObjectMaker());

  // The delegate's answer when it is a VELCollectionViewDataSource that answers; else no.
  std::optional<bool> canEditRowAtIndexPath(platform::CollectionView& collectionView,
                                            const platform::IndexPath& indexPath) override;

 private:
  static LMSectionedArray columnSections(const LMSectionedArray& entries,
                                         const HeaderObjectMaker& makeHeader);
};
