/*
 * Gathers the section and item changes of one batch and turns them into lookup tables between the
 * state before and the state after. The mutators just add to sets, so calls may come in any order
 * and repeats collapse. resolve() pairs the surviving sections first, then the items inside each
 * surviving pair, and inverts both results so that lookups work in either direction. Lookups
 * answer nullopt for whatever was deleted, inserted, reloaded or out of range.
 */
#include "internal/CollectionViewUpdate.h"

#include <string>

#include "platform/core/Assert.h"

namespace platform {
namespace {

constexpr std::int32_t kNone = -1;

// An index outside the table and an entry without a counterpart both give nullopt, so callers need
// no range check of their own.
std::optional<std::int32_t> mappedIndex(const std::vector<std::int32_t>& map, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= map.size()) return std::nullopt;
  const std::int32_t found = map[static_cast<std::size_t>(index)];
  return found == kNone ? std::nullopt : std::optional(found);
}

// Turns a from-to table round. Entries of map must be kNone or below size, the count on the target
// side; targets that nothing maps to stay kNone. With size 3, {0, -1, 1} becomes {0, 2, -1}.
std::vector<std::int32_t> inverse(const std::vector<std::int32_t>& map, std::int32_t size) {
  std::vector<std::int32_t> result(static_cast<std::size_t>(size), kNone);
  for (std::size_t from = 0; from < map.size(); ++from)
    if (map[from] != kNone)
      result[static_cast<std::size_t>(map[from])] = static_cast<std::int32_t>(from);
  return result;
}

}  // namespace

std::optional<std::int32_t> CollectionViewUpdateMap::newSection(std::int32_t oldSection) const {
  return mappedIndex(oldToNewSection_, oldSection);
}

std::optional<std::int32_t> CollectionViewUpdateMap::oldSection(std::int32_t newSection) const {
  return mappedIndex(newToOldSection_, newSection);
}

std::optional<IndexPath> CollectionViewUpdateMap::newIndexPath(const IndexPath& oldPath) const {
  const auto section = newSection(oldPath.section);
  if (!section) return std::nullopt;
  // Indexing by section is in range here, because newSection() found an entry and resolve() gives
  // the item table as many rows as there are old sections.
  const auto item =
      mappedIndex(oldToNewItem_[static_cast<std::size_t>(oldPath.section)], oldPath.item());
  if (!item) return std::nullopt;
  return IndexPath::forItem(*item, *section);
}

std::optional<IndexPath> CollectionViewUpdateMap::oldIndexPath(const IndexPath& newPath) const {
  const auto section = oldSection(newPath.section);
  if (!section) return std::nullopt;
  const auto item =
      mappedIndex(newToOldItem_[static_cast<std::size_t>(newPath.section)], newPath.item());
  if (!item) return std::nullopt;
  return IndexPath::forItem(*item, *section);
}

void CollectionViewUpdate::deleteSections(const std::set<std::int32_t>& sections) {
  deletedSections_.insert(sections.begin(), sections.end());
}

void CollectionViewUpdate::insertSections(const std::set<std::int32_t>& sections) {
  insertedSections_.insert(sections.begin(), sections.end());
}

void CollectionViewUpdate::reloadSections(const std::set<std::int32_t>& sections) {
  reloadedSections_.insert(sections.begin(), sections.end());
}

void CollectionViewUpdate::deleteItems(const std::vector<IndexPath>& paths) {
  deletedItems_.insert(paths.begin(), paths.end());
}

void CollectionViewUpdate::insertItems(const std::vector<IndexPath>& paths) {
  insertedItems_.insert(paths.begin(), paths.end());
}

void CollectionViewUpdate::reloadItems(const std::vector<IndexPath>& paths) {
  reloadedItems_.insert(paths.begin(), paths.end());
}

bool CollectionViewUpdate::isEmpty() const {
  return deletedSections_.empty() && insertedSections_.empty() && reloadedSections_.empty() &&
         deletedItems_.empty() && insertedItems_.empty() && reloadedItems_.empty();
}

// Old indices not removed go, in order, to the new indices not inserted.
std::vector<std::int32_t> CollectionViewUpdate::matchSurvivors(
    std::int32_t oldCount, std::int32_t newCount, const std::set<std::int32_t>& removed,
    const std::set<std::int32_t>& inserted, const char* what) {
  // The sets are sorted, so checking the first and last element bounds them all.
  PLATFORM_ASSERT(removed.empty() || (*removed.begin() >= 0 && *removed.rbegin() < oldCount),
                  std::string("deleting or reloading ") + what + " that did not exist");
  PLATFORM_ASSERT(inserted.empty() || (*inserted.begin() >= 0 && *inserted.rbegin() < newCount),
                  std::string("inserting ") + what + " past the new end");
  // Five old entries with two removed and one inserted must leave four.
  PLATFORM_ASSERT(
      oldCount - static_cast<std::int32_t>(removed.size()) +
              static_cast<std::int32_t>(inserted.size()) ==
          newCount,
      std::string("the data source's count of ") + what + " does not follow from the update");
  std::vector<std::int32_t> map(static_cast<std::size_t>(oldCount), kNone);
  std::int32_t next = 0;
  // With four old entries, 1 removed and 0 inserted, the walk gives {1, -1, 2, 3}: index 0 is
  // taken by the insert, so the first survivor moves to 1.
  for (std::int32_t old = 0; old < oldCount; ++old) {
    if (removed.contains(old)) continue;
    while (inserted.contains(next)) ++next;
    // The counts agree, so there are as many free new indices as survivors and next stays below
    // newCount here.
    map[static_cast<std::size_t>(old)] = next++;
  }
  return map;
}

std::set<std::int32_t> CollectionViewUpdate::itemsIn(const std::set<IndexPath>& paths,
                                                     std::int32_t section) const {
  std::set<std::int32_t> items;
  // Relies on paths sorting by section and then item: the smallest possible item finds the start
  // of the section's run, and the loop stops at the next section.
  const auto first = paths.lower_bound(IndexPath::forItem(INT32_MIN, section));
  for (auto it = first; it != paths.end() && it->section == section; ++it) items.insert(it->item());
  return items;
}

CollectionViewUpdateMap CollectionViewUpdate::resolve(
    const std::vector<std::int32_t>& oldCounts, const std::vector<std::int32_t>& newCounts) const {
  const auto oldSections = static_cast<std::int32_t>(oldCounts.size());
  const auto newSections = static_cast<std::int32_t>(newCounts.size());
  // Reloads are checked here because matchSurvivors() does not get them.
  PLATFORM_ASSERT(reloadedSections_.empty() || (*reloadedSections_.begin() >= 0 &&
                                                *reloadedSections_.rbegin() < oldSections),
                  "reloading sections that did not exist");
  CollectionViewUpdateMap result;
  const auto sectionMap =
      matchSurvivors(oldSections, newSections, deletedSections_, insertedSections_, "sections");
  result.oldToNewSection_ = sectionMap;
  result.oldToNewItem_.resize(oldCounts.size());
  result.newToOldItem_.resize(newCounts.size());
  for (std::int32_t old = 0; old < oldSections; ++old) {
    const std::int32_t now = sectionMap[static_cast<std::size_t>(old)];
    if (now == kNone) continue;
    // A reloaded section takes part in the matching, so that it holds its place among its
    // neighbours, and loses its mapping afterwards. Its item rows stay empty.
    if (reloadedSections_.contains(old)) {
      result.oldToNewSection_[static_cast<std::size_t>(old)] = kNone;
      continue;
    }
    std::set<std::int32_t> removed = itemsIn(deletedItems_, old);
    // Deleted items are looked up under the old section number, inserted ones under the new.
    const std::set<std::int32_t> inserted = itemsIn(insertedItems_, now);
    auto items =
        matchSurvivors(oldCounts[static_cast<std::size_t>(old)],
                       newCounts[static_cast<std::size_t>(now)], removed, inserted, "items");
    for (const std::int32_t reloaded : itemsIn(reloadedItems_, old)) {
      PLATFORM_ASSERT(reloaded >= 0 && reloaded < oldCounts[static_cast<std::size_t>(old)],
                      "reloading items that did not exist");
      // Cleared after matching, so the other items keep their places: reloading item 1 of three
      // gives {0, -1, 2}.
      items[static_cast<std::size_t>(reloaded)] = kNone;
    }
    // The inverse has to be taken before items is moved from below.
    result.newToOldItem_[static_cast<std::size_t>(now)] =
        inverse(items, newCounts[static_cast<std::size_t>(now)]);
    result.oldToNewItem_[static_cast<std::size_t>(old)] = std::move(items);
  }
  // Built from the table with reloaded sections cleared, not from sectionMap, so both directions
  // agree that they have no counterpart.
  result.newToOldSection_ = inverse(result.oldToNewSection_, newSections);
  return result;
}

}  // namespace platform
