#pragma once

#include "platform/ui/CollectionViewCell.h"

// An object that names the cell class showing it in a collection.
class LMCollectionViewCellObjectProtocol {
 public:
  virtual ~LMCollectionViewCellObjectProtocol() = default;
  // Null: the object names no class (a factory may still map one for it).
  virtual const platform::CollectionViewCellClass* collectionViewCellClass() const = 0;
};
