/*
 * Passes each edit of the collection's content straight to the model's section list and returns
 * the index paths or section numbers that the list reports. No view is touched here: the caller
 * hands the result to its own animated update. Adding an array is the one edit built from others,
 * as a run of single adds whose results are joined.
 */
#include "loom/LMMutableCollectionViewModel.h"

#include <utility>

std::vector<platform::IndexPath> LMMutableCollectionViewModel::addObject(LMObjectPtr object) {
  return sectionList().addObject(std::move(object));
}

std::vector<platform::IndexPath> LMMutableCollectionViewModel::addObject(LMObjectPtr object,
                                                                         std::int32_t section) {
  return sectionList().addObject(std::move(object), section);
}

std::vector<platform::IndexPath> LMMutableCollectionViewModel::addObjectsFromArray(
    const std::vector<LMObjectPtr>& objects) {
  std::vector<platform::IndexPath> paths;
  // Objects go in one at a time, so each add sees the list as the previous one left it, and the
  // paths come back in input order. An empty array touches nothing and gives no paths.
  for (const auto& object : objects) {
    const auto added = addObject(object);
    paths.insert(paths.end(), added.begin(), added.end());
  }
  return paths;
}

// The row comes before the section, and both are plain integers, so swapped arguments would still
// compile.
std::vector<platform::IndexPath> LMMutableCollectionViewModel::insertObject(LMObjectPtr object,
                                                                            std::int32_t row,
                                                                            std::int32_t section) {
  return sectionList().insertObject(std::move(object), row, section);
}

std::vector<platform::IndexPath> LMMutableCollectionViewModel::removeObjectAtIndexPath(
    platform::IndexPath indexPath) {
  return sectionList().removeObject(indexPath);
}

std::set<std::int32_t> LMMutableCollectionViewModel::addSectionWithTitle(
    std::optional<std::string> title) {
  return sectionList().addSection(std::move(title));
}

std::set<std::int32_t> LMMutableCollectionViewModel::insertSectionWithTitle(
    std::optional<std::string> title, std::int32_t index) {
  return sectionList().insertSection(std::move(title), index);
}

std::set<std::int32_t> LMMutableCollectionViewModel::removeSectionAtIndex(std::int32_t index) {
  return sectionList().removeSection(index);
}
