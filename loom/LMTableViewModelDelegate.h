#pragma once

#include <memory>

#include "loom/LMObject.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class LMTableViewModel;

// Makes the cells of a table model's rows (as a rule an LMCellFactory).
class LMTableViewModelDelegate {
 public:
  virtual ~LMTableViewModelDelegate() = default;

  // The cell showing the object at the path; null when the object names no cell.
  virtual std::shared_ptr<platform::TableViewCell> cellForTableView(LMTableViewModel& model,
                                                                    platform::TableView& tableView,
                                                                    platform::IndexPath indexPath,
                                                                    const LMObjectPtr& object) = 0;
};
