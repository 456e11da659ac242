/*
 * Describes a loading row for both table and collection views. It carries no content, just an
 * optional accessibility identifier that the view copies on update. The cell classes can be
 * replaced per object, and a null one falls back to the default for that kind of list.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "loom/LMCellObjectProtocol.h"
#include "loom/LMCollectionViewCellObjectProtocol.h"
#include "loom/LMObject.h"
#include "ui-toolkit/content-views/VELContentViewObject.h"

// A row that only shows that content is on its way.
class VELLoadingContentViewObject : public LMObject,
                                    public LMCellObjectProtocol,
                                    public LMCollectionViewCellObjectProtocol,
                                    public VELContentViewObject {
 public:
  static std::shared_ptr<VELLoadingContentViewObject> loadingContentViewObject();

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;
  const platform::TableViewCellClass* cellClass() const override {
    return cellClass_ ? cellClass_ : defaultTableCellClass();
  }
  // Passing null brings the default back. The object keeps the bare pointer, so the class object
  // must outlive it.
  void setCellClass(const platform::TableViewCellClass* cellClass) { cellClass_ = cellClass; }
  // The one set on the object, else the collection library's default.
  const platform::CollectionViewCellClass* collectionViewCellClass() const override {
    return collectionViewCellClass_ ? collectionViewCellClass_ : defaultBlankCollectionCellClass();
  }
  // Independent of the table cell class, so one object can use a custom cell in one kind of list
  // and the default in the other.
  void setCollectionViewCellClass(const platform::CollectionViewCellClass* cellClass) {
    collectionViewCellClass_ = cellClass;
  }

  const std::optional<std::string>& accessibilityIdentifier() const { return identifier_; }
  void setAccessibilityIdentifier(std::optional<std::string> id) { identifier_ = std::move(id); }

 private:
  // Null stands for "use the default", which is looked up at the time of asking and not stored.
  const platform::TableViewCellClass* cellClass_ = nullptr;
  const platform::CollectionViewCellClass* collectionViewCellClass_ = nullptr;
  std::optional<std::string> identifier_;
};
