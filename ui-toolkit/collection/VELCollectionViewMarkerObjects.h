/*
 * Declares two list entry types that add no state: a marker is told from other entries by its type
 * and by the cell class it answers with.
 */
#pragma once

#include <memory>

#include "loom/LMCollectionViewCellObjectProtocol.h"
#include "loom/LMObject.h"

// List entries of a column model that start fixed columns or masonry placement.
class VELCollectionViewBeginColumnObject : public LMObject,
                                           public LMCollectionViewCellObjectProtocol {
 public:
  // Makes a new object at each call rather than sharing one.
  static std::shared_ptr<VELCollectionViewBeginColumnObject> object();
  const platform::CollectionViewCellClass* collectionViewCellClass() const override;
};

class VELCollectionViewBeginMasonryObject : public LMObject,
                                            public LMCollectionViewCellObjectProtocol {
 public:
  static std::shared_ptr<VELCollectionViewBeginMasonryObject> object();
  const platform::CollectionViewCellClass* collectionViewCellClass() const override;
};
