/*
 * Keeps the process-wide default cell classes and finds the content view class a model object
 * names. The defaults are plain pointers in atomics, so they can be registered and read from
 * different threads; nothing here owns them, and a registered class must outlive its use.
 */
#include "ui-toolkit/content-views/VELContentViewObject.h"

#include <atomic>

#include "loom/LMObject.h"

namespace {

// A function-local static is initialised on first use, so registering during another file's static
// initialisation works too.
std::atomic<const platform::TableViewCellClass*>& defaultCellClass() {
  static std::atomic<const platform::TableViewCellClass*> cellClass{nullptr};
  return cellClass;
}

std::atomic<const platform::CollectionViewCellClass*>& cardCollectionCellClass() {
  static std::atomic<const platform::CollectionViewCellClass*> cellClass{nullptr};
  return cellClass;
}

std::atomic<const platform::CollectionViewCellClass*>& blankCollectionCellClass() {
  static std::atomic<const platform::CollectionViewCellClass*> cellClass{nullptr};
  return cellClass;
}

}  // namespace

const platform::TableViewCellClass* VELContentViewObject::defaultTableCellClass() {
  return defaultCellClass().load();
}

void VELContentViewObject::setDefaultTableCellClass(const platform::TableViewCellClass* cellClass) {
  defaultCellClass().store(cellClass);
}

const platform::CollectionViewCellClass* VELContentViewObject::defaultCardCollectionCellClass() {
  return cardCollectionCellClass().load();
}

const platform::CollectionViewCellClass* VELContentViewObject::defaultBlankCollectionCellClass() {
  return blankCollectionCellClass().load();
}

void VELContentViewObject::setDefaultCollectionCellClasses(
    const platform::CollectionViewCellClass* card, const platform::CollectionViewCellClass* blank) {
  // Both are overwritten on each call, so a null argument unregisters that cell class.
  cardCollectionCellClass().store(card);
  blankCollectionCellClass().store(blank);
}

const VELContentViewClass* VELContentViewObject::contentViewClassOf(const LMObject* object) {
  // Casts across to an unrelated base, which needs the object's runtime type; a null object gives
  // null.
  const auto* contentObject = dynamic_cast<const VELContentViewObject*>(object);
  return contentObject ? &contentObject->contentViewClass() : nullptr;
}
