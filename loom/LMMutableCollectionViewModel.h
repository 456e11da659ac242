#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "loom/LMCollectionViewModel.h"

// A collection model whose objects and sections are added and removed; each edit answers the
// index paths (or sections) to hand to the collection view's animated updates.
class LMMutableCollectionViewModel : public LMCollectionViewModel {
 public:
  using LMCollectionViewModel::LMCollectionViewModel;

  // To the last section (a new one when there is none).
  std::vector<platform::IndexPath> addObject(LMObjectPtr object);
  std::vector<platform::IndexPath> addObject(LMObjectPtr object, std::int32_t section);
  std::vector<platform::IndexPath> addObjectsFromArray(const std::vector<LMObjectPtr>& objects);
  std::vector<platform::IndexPath> insertObject(LMObjectPtr object, std::int32_t row,
                                                std::int32_t section);
  // Empty, changing nothing, for a path out of range.
  std::vector<platform::IndexPath> removeObjectAtIndexPath(platform::IndexPath indexPath);

  std::set<std::int32_t> addSectionWithTitle(std::optional<std::string> title);
  std::set<std::int32_t> insertSectionWithTitle(std::optional<std::string> title,
                                                std::int32_t index);
  std::set<std::int32_t> removeSectionAtIndex(std::int32_t index);
};
