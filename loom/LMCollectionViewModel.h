/*
 * Declares a model that sits between plain item objects and a collection view. The view asks it
 * for counts, cells and supplementary views; it answers the counts from its section list and
 * forwards the rest to its delegate, together with itself. LMCollectionViewCellFactory can serve
 * as that delegate.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "loom/LMCollectionViewModelDelegate.h"
#include "loom/LMCollectionViewModelFooter.h"
#include "loom/LMCollectionViewModelSection.h"
#include "loom/LMObject.h"
#include "loom/LMSectionList.h"
#include "loom/LMSectionedEntry.h"
#include "platform/ui/CollectionViewDataSource.h"

// The data source of a collection view built from plain objects in sections; the delegate makes
// the cells. Main thread only.
class LMCollectionViewModel : public platform::CollectionViewDataSource {
 public:
  using Sections = LMSectionList<LMCollectionViewModelSection, LMCollectionViewModelFooter>;

  // The delegate may be left out and set later, but until then the view gets null cells.
  explicit LMCollectionViewModel(std::weak_ptr<LMCollectionViewModelDelegate> delegate = {});
  // One untitled section of the items.
  LMCollectionViewModel(std::vector<LMObjectPtr> list,
                        std::weak_ptr<LMCollectionViewModelDelegate> delegate);
  // Strings start sections, titled footers end them, other objects are items.
  LMCollectionViewModel(const LMSectionedArray& sectionedArray,
                        std::weak_ptr<LMCollectionViewModelDelegate> delegate);

  // Null when no delegate was set or when it has since been destroyed.
  std::shared_ptr<LMCollectionViewModelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<LMCollectionViewModelDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // Refers to the model's own list, so the reference is valid only while the model lives.
  const std::vector<std::shared_ptr<LMCollectionViewModelSection>>& sections() const {
    return sections_.sections();
  }

  // Null for a path out of range.
  LMObjectPtr objectAtIndexPath(std::optional<platform::IndexPath> indexPath) const;
  std::optional<platform::IndexPath> indexPathForObject(const LMObject* object) const;

  std::optional<std::int32_t> numberOfSections(platform::CollectionView& collectionView) override;
  std::int32_t numberOfItemsInSection(platform::CollectionView& collectionView,
                                      std::int32_t section) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(
      platform::CollectionView& collectionView, const platform::IndexPath& indexPath) override;
  std::optional<std::shared_ptr<platform::CollectionReusableView>>
  viewForSupplementaryElementOfKind(platform::CollectionView& collectionView, std::string_view kind,
                                    const platform::IndexPath& indexPath) override;

 protected:
  // Lets derived models change the contents after construction. Handing out the reference tells no
  // view about a change, so that is up to the caller.
  Sections& sectionList() { return sections_; }

 private:
  // Weak, so someone else must own the delegate. A factory created just for the constructor call
  // and kept nowhere else is gone once that call ends.
  std::weak_ptr<LMCollectionViewModelDelegate> delegate_;
  Sections sections_;
};
