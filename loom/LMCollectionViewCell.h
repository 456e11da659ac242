#pragma once

#include <optional>

#include "loom/LMObject.h"
#include "platform/ui/CollectionViewCell.h"

// A collection cell that takes its content from a model object.
class LMCollectionViewCell {
 public:
  virtual ~LMCollectionViewCell() = default;
  virtual bool shouldUpdateCellWithObject(const LMObjectPtr& object) = 0;
};

// The class operations of LMCollectionViewCell classes; empty when not implemented.
class LMCollectionViewCellClass : public platform::CollectionViewCellClass {
 public:
  // True: cells are reused only for objects of one class.
  virtual std::optional<bool> shouldAppendObjectClassToReuseIdentifier() const {
    return std::nullopt;
  }
};
