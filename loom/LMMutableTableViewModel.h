#pragma once

#include <memory>
#include <optional>

#include "loom/LMMutableSectionedModel.h"
#include "loom/LMMutableTableViewModelDelegate.h"
#include "loom/LMTableViewModel.h"

// A table model whose objects and sections are added and removed; each edit answers the index
// paths (or sections) to hand to the table's animated updates. The user's deletes and moves are
// committed as the delegate (an LMMutableTableViewModelDelegate) allows. Main thread only.
class LMMutableTableViewModel : public LMMutableSectionedModel<LMTableViewModel> {
 public:
  using LMMutableSectionedModel::LMMutableSectionedModel;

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
