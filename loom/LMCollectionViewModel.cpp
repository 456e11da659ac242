/*
 * Answers a collection view's data source calls. Counts and objects come from the section list,
 * which the constructors fill from a flat list or a sectioned array, while cells and supplementary
 * views come from the delegate. The delegate is held weakly and locked anew for each request, so
 * these calls also work after it has gone.
 */
#include "loom/LMCollectionViewModel.h"

#include <utility>

LMCollectionViewModel::LMCollectionViewModel(std::weak_ptr<LMCollectionViewModelDelegate> delegate)
    : delegate_(std::move(delegate)) {}

LMCollectionViewModel::LMCollectionViewModel(std::vector<LMObjectPtr> list,
                                             std::weak_ptr<LMCollectionViewModelDelegate> delegate)
    : delegate_(std::move(delegate)), sections_(Sections::fromList(std::move(list))) {}

LMCollectionViewModel::LMCollectionViewModel(const LMSectionedArray& sectionedArray,
                                             std::weak_ptr<LMCollectionViewModelDelegate> delegate)
    : delegate_(std::move(delegate)), sections_(Sections::fromSectionedArray(sectionedArray)) {}

LMObjectPtr LMCollectionViewModel::objectAtIndexPath(
    std::optional<platform::IndexPath> indexPath) const {
  // An absent path gives null without asking the section list.
  return indexPath ? sections_.objectAt(*indexPath) : nullptr;
}

std::optional<platform::IndexPath> LMCollectionViewModel::indexPathForObject(
    const LMObject* object) const {
  return sections_.indexPathFor(object);
}

std::optional<std::int32_t> LMCollectionViewModel::numberOfSections(
    platform::CollectionView& /*collectionView*/) {
  return sections_.count();
}

std::int32_t LMCollectionViewModel::numberOfItemsInSection(
    platform::CollectionView& /*collectionView*/, std::int32_t section) {
  return sections_.rowCount(section);
}

std::shared_ptr<platform::CollectionViewCell> LMCollectionViewModel::cellForItemAtIndexPath(
    platform::CollectionView& collectionView, const platform::IndexPath& indexPath) {
  // The locked pointer keeps the delegate alive until the call returns, even if its owner lets go
  // of it meanwhile.
  const auto delegate = delegate_.lock();
  if (!delegate) return nullptr;
  // The object is looked up here so that the delegate needn't do it; it is null when the path is
  // out of range, and the delegate has to cope with that.
  return delegate->cellForCollectionView(*this, collectionView, indexPath,
                                         objectAtIndexPath(indexPath));
}

std::optional<std::shared_ptr<platform::CollectionReusableView>>
LMCollectionViewModel::viewForSupplementaryElementOfKind(platform::CollectionView& collectionView,
                                                         std::string_view kind,
                                                         const platform::IndexPath& indexPath) {
  const auto delegate = delegate_.lock();
  // With no delegate the outer optional is empty, which differs from an optional holding a null
  // view. Otherwise the delegate's answer is passed on unchanged.
  if (!delegate) return std::nullopt;
  return delegate->viewForSupplementaryElementOfKind(*this, collectionView, kind, indexPath);
}
