#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "loom/LMMutableTableViewModelDelegate.h"
#include "loom/LMTableViewModel.h"

// A table model whose objects and sections are added and removed; each edit answers the index
// paths (or sections) to hand to the table's animated updates. The user's deletes and moves are
// committed as the delegate (an LMMutableTableViewModelDelegate) allows. Main thread only.
class LMMutableTableViewModel : public LMTableViewModel {
 public:
  using LMTableViewModel::LMTableViewModel;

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

  // Rebuilds the section index with the current settings.
  void updateSectionIndex() { rebuildSectionIndex(); }

  std::optional<bool> canEditRowAtIndexPath(platform::TableView& tableView,
                                            platform::IndexPath indexPath) override;
  std::optional<bool> canMoveRowAtIndexPath(platform::TableView& tableView,
                                            platform::IndexPath indexPath) override;
  bool commitEditingStyle(platform::TableView& tableView, platform::TableViewCellEditingStyle style,
                          platform::IndexPath indexPath) override;
  bool moveRowAtIndexPath(platform::TableView& tableView, platform::IndexPath from,
                          platform::IndexPath to) override;

 private:
  std::shared_ptr<LMMutableTableViewModelDelegate> editingDelegate() const;
};
