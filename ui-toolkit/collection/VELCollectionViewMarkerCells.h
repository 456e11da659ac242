/*
 * Gives each of two marker cell types a nested class object that carries its name, its superclass
 * and a factory for its views. A cell reports the same object through metadata() that shared()
 * hands out without a cell, so a class can be compared whether or not a view has been made.
 */
#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/CollectionViewCell.h"

// Cells of the column layout's marker sections: never shown, they only name the marker.
class VELCollectionViewBeginColumnCell : public platform::CollectionViewCell {
 public:
  class Class : public platform::CollectionViewCellClass {
   public:
    static const Class& shared();
    std::string_view name() const override { return "VELCollectionViewBeginColumnCell"; }
    const platform::ViewClass* superclass() const override {
      return &platform::CollectionViewCellClass::shared();
    }
    std::shared_ptr<platform::CollectionReusableView> makeView(
        const platform::Rect& frame) const override;
  };

  const platform::ViewClass& metadata() const override { return Class::shared(); }
};

// Derives straight from the plain cell like the column marker's cell, so neither marker type is a
// kind of the other.
class VELCollectionViewBeginMasonryCell : public platform::CollectionViewCell {
 public:
  class Class : public platform::CollectionViewCellClass {
   public:
    static const Class& shared();
    std::string_view name() const override { return "VELCollectionViewBeginMasonryCell"; }
    const platform::ViewClass* superclass() const override {
      return &platform::CollectionViewCellClass::shared();
    }
    std::shared_ptr<platform::CollectionReusableView> makeView(
        const platform::Rect& frame) const override;
  };

  const platform::ViewClass& metadata() const override { return Class::shared(); }
};
