#pragma once

#include <map>
#include <memory>

#include "loom/LMClass.h"
#include "loom/LMCollectionViewModelDelegate.h"
#include "loom/LMObject.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"

// Makes or reuses the collection cell that an item object names and hands it the object. The
// class operations use the object's own cell class; an instance also maps object classes (and
// their subclasses) to cell classes. Main thread only.
class LMCollectionViewCellFactory : public LMCollectionViewModelDelegate {
 public:
  LMCollectionViewCellFactory() = default;

  // Registers the class under its name (followed by "." and the object's class name when the
  // cell class asks for it), dequeues a cell for the path and updates it with the object.
  static std::shared_ptr<platform::CollectionViewCell> cellWithClass(
      const platform::CollectionViewCellClass& cellClass, platform::CollectionView& collectionView,
      const platform::IndexPath& indexPath, const LMObjectPtr& object);
  // The cell of the class the object names; null when it names none.
  static std::shared_ptr<platform::CollectionViewCell> classCellForObject(
      platform::CollectionView& collectionView, const platform::IndexPath& indexPath,
      const LMObjectPtr& object);
  // The class the object at the path names.
  static const platform::CollectionViewCellClass* classCellClassForItemAtIndexPath(
      const platform::IndexPath& indexPath, const LMCollectionViewModel& model);

  void mapObjectClass(const LMClass& objectClass,
                      const platform::CollectionViewCellClass& cellClass);
  const std::map<const LMClass*, const platform::CollectionViewCellClass*>& objectToCellMap()
      const {
    return objectToCellMap_;
  }
  void setObjectToCellMap(std::map<const LMClass*, const platform::CollectionViewCellClass*> map) {
    objectToCellMap_ = std::move(map);
  }

  // A mapping for the object's class, else the class the object names, else a mapping for one
  // of its superclasses (cached, as is the lack of one); null when none.
  const platform::CollectionViewCellClass* collectionViewCellClassFromObject(
      const LMObjectPtr& object);
  const platform::CollectionViewCellClass* collectionViewCellClassForItemAtIndexPath(
      const platform::IndexPath& indexPath, const LMCollectionViewModel& model);

  std::shared_ptr<platform::CollectionViewCell> cellForCollectionView(
      LMCollectionViewModel& model, platform::CollectionView& collectionView,
      const platform::IndexPath& indexPath, const LMObjectPtr& object) override;

 private:
  // Null values record classes resolved to no cell class.
  std::map<const LMClass*, const platform::CollectionViewCellClass*> objectToCellMap_;
};
