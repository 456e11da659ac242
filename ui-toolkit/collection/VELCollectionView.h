#pragma once

#include <memory>
#include <vector>

#include "platform/ui/CollectionView.h"

class VELCollectionViewCellStyle;

class VELCollectionViewClass : public platform::CollectionViewClass {
 public:
  static const VELCollectionViewClass& shared();
  std::string_view name() const override { return "VELCollectionView"; }
  const ViewClass* superclass() const override { return &CollectionViewClass::shared(); }
};

// A card collection: while its data source is a column model, item insertions and deletions
// redecorate the visible cells of their sections, so the card ends follow the new first and
// last items. Knows whether one of its cells shows its delete button.
class VELCollectionView : public platform::CollectionView {
 public:
  using CollectionView::CollectionView;
  const platform::ViewClass& metadata() const override { return VELCollectionViewClass::shared(); }

  const std::shared_ptr<VELCollectionViewCellStyle>& cellStyle() const { return cellStyle_; }
  void setCellStyle(std::shared_ptr<VELCollectionViewCellStyle> style) {
    cellStyle_ = std::move(style);
  }
  bool isEditing() const { return editing_; }
  // Only stores the flag.
  void setEditing(bool editing) { editing_ = editing; }
  // Stores the flag and passes it to every visible cell.
  void setEditing(bool editing, bool animated);

  void insertItemsAtIndexPaths(const std::vector<platform::IndexPath>& indexPaths) override;
  void deleteItemsAtIndexPaths(const std::vector<platform::IndexPath>& indexPaths) override;
  void redrawVisibleCellsAtIndexPaths(const std::vector<platform::IndexPath>& indexPaths);

 private:
  bool editing_ = false;
  std::shared_ptr<VELCollectionViewCellStyle> cellStyle_;
};
