/*
 * Turns the objects of collection items into cells. A cell class is settled first, from the object
 * itself or, on an instance, with the help of its map; cellWithClass then registers it, dequeues a
 * cell and hands that cell the object. Without a class the answer is null and the view isn't
 * touched.
 */
#include "loom/LMCollectionViewCellFactory.h"

#include <string>

#include "loom/LMCellClassLookup.h"
#include "loom/LMCollectionViewCell.h"
#include "loom/LMCollectionViewCellObjectProtocol.h"
#include "loom/LMCollectionViewModel.h"

namespace {

const platform::CollectionViewCellClass* namedCollectionCellClass(const LMObjectPtr& object) {
  // A null object, or one without the protocol, casts to null and names no class.
  const auto* named = dynamic_cast<const LMCollectionViewCellObjectProtocol*>(object.get());
  return named ? named->collectionViewCellClass() : nullptr;
}

}  // namespace

std::shared_ptr<platform::CollectionViewCell> LMCollectionViewCellFactory::cellWithClass(
    const platform::CollectionViewCellClass& cellClass, platform::CollectionView& collectionView,
    const platform::IndexPath& indexPath, const LMObjectPtr& object) {
  const auto identifier = LMCellReuseIdentifier<LMCollectionViewCellClass>(cellClass, object);
  // Registration comes before the dequeue so that the view knows the class behind the identifier.
  // It is repeated on each call, and unlike the table factory this one has no branch that makes a
  // cell itself.
  collectionView.registerClass(cellClass, identifier);
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(identifier, indexPath);
  // Cells that aren't LMCollectionViewCells are returned without seeing the object; the update's
  // answer is ignored.
  if (auto* updatable = dynamic_cast<LMCollectionViewCell*>(cell.get())) {
    updatable->shouldUpdateCellWithObject(object);
  }
  return cell;
}

std::shared_ptr<platform::CollectionViewCell> LMCollectionViewCellFactory::classCellForObject(
    platform::CollectionView& collectionView, const platform::IndexPath& indexPath,
    const LMObjectPtr& object) {
  const auto* cellClass = namedCollectionCellClass(object);
  return cellClass ? cellWithClass(*cellClass, collectionView, indexPath, object) : nullptr;
}

const platform::CollectionViewCellClass*
LMCollectionViewCellFactory::classCellClassForItemAtIndexPath(const platform::IndexPath& indexPath,
                                                              const LMCollectionViewModel& model) {
  return namedCollectionCellClass(model.objectAtIndexPath(indexPath));
}

void LMCollectionViewCellFactory::mapObjectClass(
    const LMClass& objectClass, const platform::CollectionViewCellClass& cellClass) {
  // Only addresses are stored, so both classes must outlive the mapping. Mapping an object class
  // again replaces its entry.
  objectToCellMap_[&objectClass] = &cellClass;
}

const platform::CollectionViewCellClass*
LMCollectionViewCellFactory::collectionViewCellClassFromObject(const LMObjectPtr& object) {
  // The lookup may write to the map, which is why this method isn't const. A cached null doesn't
  // hide a class the object names, since the object is asked before the cached result counts.
  return LMCellClassForObject(object, objectToCellMap_, namedCollectionCellClass);
}

const platform::CollectionViewCellClass*
LMCollectionViewCellFactory::collectionViewCellClassForItemAtIndexPath(
    const platform::IndexPath& indexPath, const LMCollectionViewModel& model) {
  return collectionViewCellClassFromObject(model.objectAtIndexPath(indexPath));
}

std::shared_ptr<platform::CollectionViewCell> LMCollectionViewCellFactory::cellForCollectionView(
    LMCollectionViewModel& /*model*/, platform::CollectionView& collectionView,
    const platform::IndexPath& indexPath, const LMObjectPtr& object) {
  const auto* cellClass = collectionViewCellClassFromObject(object);
  return cellClass ? cellWithClass(*cellClass, collectionView, indexPath, object) : nullptr;
}
