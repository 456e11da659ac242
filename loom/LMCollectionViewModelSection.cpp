/*
 * Hands out a fresh, default-constructed section in shared ownership.
 */
#include "loom/LMCollectionViewModelSection.h"

std::shared_ptr<LMCollectionViewModelSection> LMCollectionViewModelSection::section() {
  return std::make_shared<LMCollectionViewModelSection>();
}
