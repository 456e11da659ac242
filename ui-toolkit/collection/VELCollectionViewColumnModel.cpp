/*
 * Turns a flat list of titles and objects into sections the column layout can read, then hands it
 * to the mutable model base. Cards given to withCardArray first get an empty title each; the
 * constructor then passes its entries through columnSections, which isolates markers and swaps
 * titles for header objects. Edit questions go on to the model's delegate.
 */
#include "ui-toolkit/collection/VELCollectionViewColumnModel.h"

#include "ui-toolkit/collection/VELCollectionViewMarkerObjects.h"
#include "ui-toolkit/content-views/VELSectionHeaderContentViewObject.h"

namespace {

// An entry without an object is no marker, since dynamic_cast of null gives null.
bool isMarker(const LMSectionedEntry& entry) {
  const auto* object = entry.object().get();
  return dynamic_cast<const VELCollectionViewBeginColumnObject*>(object) ||
         dynamic_cast<const VELCollectionViewBeginMasonryObject*>(object);
}

}  // namespace

VELCollectionViewColumnModel::HeaderObjectMaker
VELCollectionViewColumnModel::sectionHeaderObjectMaker() {
  return [](const std::string& title) {
    return std::make_shared<VELSectionHeaderContentViewObject>(title);
  };
}

std::shared_ptr<VELCollectionViewColumnModel> VELCollectionViewColumnModel::withCardArray(
    const LMSectionedArray& cards, std::weak_ptr<LMCollectionViewModelDelegate> delegate,
    const HeaderObjectMaker& makeHeader) {
  LMSectionedArray sectioned;
  // Cards A, marker, B become "", A, marker, "", B here; columnSections puts the marker's own ""
  // before it.
  for (const auto& entry : cards) {
    if (!isMarker(entry)) sectioned.emplace_back("");
    sectioned.push_back(entry);
  }
  return std::make_shared<VELCollectionViewColumnModel>(sectioned, std::move(delegate), makeHeader);
}

// columnSections runs before the base class is built, so it is static and must not come to depend
// on members.
VELCollectionViewColumnModel::VELCollectionViewColumnModel(
    const LMSectionedArray& sectionedArray, std::weak_ptr<LMCollectionViewModelDelegate> delegate,
    const HeaderObjectMaker& makeHeader)
    : LMMutableCollectionViewModel(columnSections(sectionedArray, makeHeader),
                                   std::move(delegate)) {}

LMSectionedArray VELCollectionViewColumnModel::columnSections(const LMSectionedArray& entries,
                                                              const HeaderObjectMaker& makeHeader) {
  LMSectionedArray result;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    const auto& entry = entries[index];
    if (isMarker(entry)) {
      result.emplace_back("");
      result.push_back(entry);
      // Without a new section here the next card would join the marker's, and the layout asks for
      // marker classes only in one-item sections. A title that follows, even an empty one, opens
      // that section itself.
      const bool titleFollows = index + 1 < entries.size() && entries[index + 1].title();
      if (!titleFollows) result.emplace_back("");
    } else if (entry.title() && !entry.title()->empty()) {
      // The header becomes the first item of the section it titles: "News", A turns into "",
      // header, A.
      result.emplace_back("");
      result.emplace_back(makeHeader(*entry.title()));
    } else {
      result.push_back(entry);
    }
  }
  return result;
}

std::optional<bool> VELCollectionViewColumnModel::canEditRowAtIndexPath(
    platform::CollectionView& collectionView, const platform::IndexPath& indexPath) {
  // A cross-cast, because a model delegate need not also be a VELCollectionViewDataSource.
  const auto answering = std::dynamic_pointer_cast<VELCollectionViewDataSource>(delegate());
  const auto answer =
      answering ? answering->canEditRowAtIndexPath(collectionView, indexPath) : std::nullopt;
  return answer.value_or(false);
}
