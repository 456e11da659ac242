/*
 * Declares collection cells that are blank cells and grouped cards at once: the grouped base makes
 * the cell style give them card backgrounds, while the blank base lets them receive the editing
 * state that a collection view passes to its visible cells.
 */
#pragma once

#include "ui-toolkit/collection/VELBlankCollectionViewCell.h"
#include "ui-toolkit/collection/VELGroupedCollectionViewCell.h"

class VELCardCollectionViewCellClass : public VELBlankCollectionViewCellClass {
 public:
  static const VELCardCollectionViewCellClass& shared();
  std::string_view name() const override { return "VELCardCollectionViewCell"; }
  const ViewClass* superclass() const override {
    return &VELBlankCollectionViewCellClass::shared();
  }
  std::shared_ptr<platform::CollectionReusableView> makeView(
      const platform::Rect& frame) const override;
};

// A blank cell drawn as a grouped card.
class VELCardCollectionViewCell : public VELBlankCollectionViewCell,
                                  public VELGroupedCollectionViewCell {
 public:
  const platform::ViewClass& metadata() const override {
    return VELCardCollectionViewCellClass::shared();
  }
};
