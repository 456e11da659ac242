#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "platform/ui/IndexPath.h"

namespace platform {

// How the sections and items before a batch update correspond to those after it. Reloaded
// sections and items correspond to nothing: the old ones leave and new ones arrive in place.
class CollectionViewUpdateMap {
 public:
  std::optional<std::int32_t> newSection(std::int32_t oldSection) const;
  std::optional<std::int32_t> oldSection(std::int32_t newSection) const;
  std::optional<IndexPath> newIndexPath(const IndexPath& oldPath) const;
  std::optional<IndexPath> oldIndexPath(const IndexPath& newPath) const;

 private:
  friend class CollectionViewUpdate;

  std::vector<std::int32_t> oldToNewSection_;
  std::vector<std::int32_t> newToOldSection_;
  std::vector<std::vector<std::int32_t>> oldToNewItem_;
  std::vector<std::vector<std::int32_t>> newToOldItem_;
};

// The changes of one batch update. Deletes and reloads name the old sections and items,
// inserts the new ones, whatever order they were given in: deletes apply first, then inserts,
// then reloads.
class CollectionViewUpdate {
 public:
  void deleteSections(const std::set<std::int32_t>& sections);
  void insertSections(const std::set<std::int32_t>& sections);
  void reloadSections(const std::set<std::int32_t>& sections);
  void deleteItems(const std::vector<IndexPath>& paths);
  void insertItems(const std::vector<IndexPath>& paths);
  void reloadItems(const std::vector<IndexPath>& paths);
  bool isEmpty() const;

  // The correspondence between the item counts before and after; a data source whose new
  // counts do not follow from the old ones and the changes is a programming error.
  CollectionViewUpdateMap resolve(const std::vector<std::int32_t>& oldCounts,
                                  const std::vector<std::int32_t>& newCounts) const;

 private:
  static std::vector<std::int32_t> matchSurvivors(std::int32_t oldCount, std::int32_t newCount,
                                                  const std::set<std::int32_t>& removed,
                                                  const std::set<std::int32_t>& inserted,
                                                  const char* what);
  std::set<std::int32_t> itemsIn(const std::set<IndexPath>& paths, std::int32_t section) const;

  std::set<std::int32_t> deletedSections_;
  std::set<std::int32_t> insertedSections_;
  std::set<std::int32_t> reloadedSections_;
  std::set<IndexPath> deletedItems_;
  std::set<IndexPath> insertedItems_;
  std::set<IndexPath> reloadedItems_;
};

}  // namespace platform
