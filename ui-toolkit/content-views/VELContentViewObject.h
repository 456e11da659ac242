#pragma once

namespace platform {
class CollectionViewCellClass;
class TableViewCellClass;
}  // namespace platform

class LMObject;
class VELContentViewClass;

// A model object that names the content view class showing it.
class VELContentViewObject {
 public:
  virtual ~VELContentViewObject() = default;
  virtual const VELContentViewClass& contentViewClass() const = 0;

  // The content view class the object names, or null when it is no content view object.
  static const VELContentViewClass* contentViewClassOf(const LMObject* object);

  // The cell class of table rows that host content views, for objects that name no other: the
  // table library's card cell, registered once that library's cell class is first used (this
  // library sits below it); null until then.
  static const platform::TableViewCellClass* defaultTableCellClass();
  static void setDefaultTableCellClass(const platform::TableViewCellClass* cellClass);
  // The same for collection items: the collection library's card cell and its blank cell.
  static const platform::CollectionViewCellClass* defaultCardCollectionCellClass();
  static const platform::CollectionViewCellClass* defaultBlankCollectionCellClass();
  static void setDefaultCollectionCellClasses(const platform::CollectionViewCellClass* card,
                                              const platform::CollectionViewCellClass* blank);
};
