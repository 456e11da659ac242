#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "loom/LMObject.h"
#include "platform/ui/IndexPath.h"

// The editing operations shared by the mutable table and collection models, on top of a model
// that keeps its rows in an LMSectionList. Each edit answers the index paths (or sections) to
// hand to the view's animated updates.
template <class Model>
class LMMutableSectionedModel : public Model {
 public:
  using Model::Model;

  // To the last section (a new one when there is none).
  std::vector<platform::IndexPath> addObject(LMObjectPtr object) {
    return this->sectionList().addObject(std::move(object));
  }
  std::vector<platform::IndexPath> addObject(LMObjectPtr object, std::int32_t section) {
    return this->sectionList().addObject(std::move(object), section);
  }
  std::vector<platform::IndexPath> addObjectsFromArray(const std::vector<LMObjectPtr>& objects) {
    std::vector<platform::IndexPath> paths;
    for (const auto& object : objects) {
      const auto added = addObject(object);
      paths.insert(paths.end(), added.begin(), added.end());
    }
    return paths;
  }
  std::vector<platform::IndexPath> insertObject(LMObjectPtr object, std::int32_t row,
                                                std::int32_t section) {
    return this->sectionList().insertObject(std::move(object), row, section);
  }
  // Empty, changing nothing, for a path out of range.
  std::vector<platform::IndexPath> removeObjectAtIndexPath(platform::IndexPath indexPath) {
    return this->sectionList().removeObject(indexPath);
  }

  std::set<std::int32_t> addSectionWithTitle(std::optional<std::string> title) {
    return this->sectionList().addSection(std::move(title));
  }
  std::set<std::int32_t> insertSectionWithTitle(std::optional<std::string> title,
                                                std::int32_t index) {
    return this->sectionList().insertSection(std::move(title), index);
  }
  std::set<std::int32_t> removeSectionAtIndex(std::int32_t index) {
    return this->sectionList().removeSection(index);
  }
};
