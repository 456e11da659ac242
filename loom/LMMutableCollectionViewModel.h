#pragma once

#include "loom/LMCollectionViewModel.h"
#include "loom/LMMutableSectionedModel.h"

// A collection model whose objects and sections are added and removed; each edit answers the
// index paths (or sections) to hand to the collection view's animated updates.
class LMMutableCollectionViewModel : public LMMutableSectionedModel<LMCollectionViewModel> {
 public:
  using LMMutableSectionedModel::LMMutableSectionedModel;
};
